// Configuration, reset, transcript, faults and strings of the stand-in host.

#include "host.h"

#include "ProErrorNames.h"

#include <dlfcn.h>

#include <algorithm>

namespace vyx::host {

std::string status_label(int status)
{
    const std::string number = std::to_string(status);
    const char *name = ProTkStatusName(status);
    // A status outside the table has no name of its own (the table gives a blank).
    if (name[0] == '\0' || name[0] == ' ')
        return "status " + number + " (no status of the toolkit's table)";
    return std::string(name) + " (" + number + ")";
}

Config &config()
{
    static Config instance;
    return instance;
}

namespace {
std::vector<std::function<void()>> &reset_hooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

namespace {
std::vector<std::function<std::string()>> &unload_hooks()
{
    static std::vector<std::function<std::string()>> hooks;
    return hooks;
}
}  // namespace

void on_unload(std::function<std::string()> release)
{
    unload_hooks().push_back(std::move(release));
}

std::string release_unreleased()
{
    std::string out;
    for (auto &hook : unload_hooks()) {
        std::string s = hook();
        if (!s.empty())
            out += (out.empty() ? "" : ", ") + s;
    }
    return out;
}

void on_reset(std::function<void()> hook)
{
    reset_hooks().push_back(std::move(hook));
}

void reset()
{
    config() = Config();
    transcript().clear();
    faults().clear();
    session() = Session();
    for (auto &hook : reset_hooks())
        hook();
}

// ---- Transcript ---------------------------------------------------------------------------

namespace {

// What shown() escapes.
bool control_byte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
}

const size_t transcript_chunk = 1u << 20;   // an entry larger than this has a chunk of its own

void put_size(std::string &out, size_t n)
{
    while (n >= 0x80) {
        out.push_back(static_cast<char>((n & 0x7f) | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<char>(n));
}

size_t get_size(const std::string &in, size_t &at)
{
    size_t n = 0;
    for (int shift = 0; at < in.size(); shift += 7) {
        const unsigned char c = static_cast<unsigned char>(in[at++]);
        n |= static_cast<size_t>(c & 0x7f) << shift;
        if ((c & 0x80) == 0)
            break;
    }
    return n;
}

}  // namespace

void Transcript::add(const std::string &kind, const std::string &text, const std::string &key)
{
    if (stream_ != nullptr) {
        // Written as it is shown, a run of plain bytes at a time: an entry may be as large as
        // a session line, and is not copied for it.
        std::fwrite(kind.data(), 1, kind.size(), stream_);
        std::fwrite(": ", 1, 2, stream_);
        size_t plain = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !control_byte(text[i]))
                continue;
            std::fwrite(text.data() + plain, 1, i - plain, stream_);
            if (i < text.size()) {
                const std::string escaped = shown(text.substr(i, 1));
                std::fwrite(escaped.data(), 1, escaped.size(), stream_);
            }
            plain = i + 1;
        }
        std::fputc('\n', stream_);
        std::fflush(stream_);
    }
    if (wanted_ && !wanted_())
        return;
    size_t k = std::find(kinds_.begin(), kinds_.end(), kind) - kinds_.begin();
    if (k == kinds_.size())
        kinds_.push_back(kind);
    std::string head;
    put_size(head, k);
    put_size(head, text.size());
    put_size(head, key.size());
    const size_t need = head.size() + text.size() + key.size();
    if (chunks_.empty() || chunks_.back().size() + need > std::max(transcript_chunk, chunks_.back().capacity())) {
        chunks_.emplace_back();
        chunks_.back().reserve(std::max(transcript_chunk, need));
    }
    std::string &chunk = chunks_.back();
    const std::uint64_t chunk_number = first_chunk_ + chunks_.size() - 1;
    at_.push_back(chunk_number << 32 | chunk.size());
    chunk += head;
    chunk += text;
    chunk += key;
}

TranscriptEntry Transcript::entry(size_t number) const
{
    TranscriptEntry e;
    if (number < first_ || number >= end())
        return e;
    const std::uint64_t at = at_[number - first_];
    const std::string &chunk = chunks_[(at >> 32) - first_chunk_];
    size_t pos = at & 0xffffffffu;
    const size_t k = get_size(chunk, pos);
    const size_t text_size = get_size(chunk, pos);
    const size_t key_size = get_size(chunk, pos);
    e.kind = kinds_[k];
    e.text = chunk.substr(pos, text_size);
    e.key = chunk.substr(pos + text_size, key_size);
    return e;
}

bool Transcript::has(const std::string &part) const
{
    for (auto &e : entries())
        if (e.contains(part))
            return true;
    return false;
}

void Transcript::clear()
{
    wanted_ = nullptr;
    kinds_.clear();
    chunks_.clear();
    first_chunk_ = 0;
    at_.clear();
    first_ = 0;
}

void Transcript::forget_before(size_t number)
{
    if (!wanted_)
        return;
    while (first_ < number && !at_.empty()) {
        at_.pop_front();
        ++first_;
    }
    // The chunks in front of the first entry kept (all of them when none is) are free.
    const size_t keep_from = at_.empty() ? first_chunk_ + chunks_.size() : static_cast<size_t>(at_.front() >> 32);
    while (first_chunk_ < keep_from && !chunks_.empty()) {
        chunks_.pop_front();
        ++first_chunk_;
    }
}

Transcript &transcript()
{
    static Transcript instance;
    return instance;
}

void show_transcript_on(std::FILE *console)
{
    transcript().set_stream(console);
    transcript().keep_only_while([] { return session().transcript_ahead(); });
}

// ---- Faults -------------------------------------------------------------------------------

namespace {

// The names of the counted calls, by slot, and the slot of each name.
struct CallNames {
    std::vector<std::string> names;
    std::map<std::string, int> slots;
};

CallNames &call_names()
{
    static auto *names = new CallNames;   // never destroyed: calls may be counted at exit
    return *names;
}

}  // namespace

int Faults::slot(const char *call)
{
    CallNames &n = call_names();
    auto it = n.slots.find(call);
    if (it != n.slots.end())
        return it->second;
    const int s = static_cast<int>(n.names.size());
    n.names.emplace_back(call);
    n.slots.emplace(call, s);
    return s;
}

void Faults::count_only(const char *call)
{
    const int s = slot(call);
    ++total_;
    if (static_cast<size_t>(s) >= counts_.size())
        counts_.resize(static_cast<size_t>(s) + 1, 0);
    ++counts_[static_cast<size_t>(s)];
    if (trace_)
        transcript().add("call", call_names().names[static_cast<size_t>(s)]);
}

int Faults::hit(int slot)
{
    ++total_;
    if (static_cast<size_t>(slot) >= counts_.size())
        counts_.resize(static_cast<size_t>(slot) + 1, 0);
    ++counts_[static_cast<size_t>(slot)];
    if (!trace_ && rules_.empty())
        return 0;
    const std::string &call = call_names().names[static_cast<size_t>(slot)];
    if (trace_)
        transcript().add("call", call);
    int status = 0;
    for (auto &rule : rules_) {
        if (rule.call != "*" && rule.call != call)
            continue;
        if (rule.after > 0) {
            --rule.after;
            continue;
        }
        if (rule.times == 0)
            continue;
        if (rule.times > 0)
            --rule.times;
        status = rule.status;
        break;
    }
    rules_.erase(std::remove_if(rules_.begin(), rules_.end(), [](const Rule &r) { return r.times == 0; }),
                 rules_.end());
    if (status != 0)
        transcript().add("fault", call + " fails with " + status_label(status));
    return status;
}

void Faults::inject(const std::string &call, int status, int times, int after)
{
    rules_.push_back({call, status, times, after < 0 ? 0 : after});
}

void Faults::clear()
{
    rules_.clear();
    counts_.assign(counts_.size(), 0);
    total_ = 0;
    trace_ = false;
}

bool Faults::counted(const std::string &call)
{
    static const char *const uncounted[] = {"ProStringToWstring", "WideToNarrowCopy", "ProStringToWstringN",
                                            "WideToNarrowCopyN"};
    for (const char *c : uncounted)
        if (call == c)
            return false;
    // A toolkit call is a symbol that this host library exports.
    void *symbol = dlsym(RTLD_DEFAULT, call.c_str());
    Dl_info found{}, host{};
    if (symbol == nullptr || dladdr(symbol, &found) == 0 ||
        dladdr(reinterpret_cast<void *>(&ProMdlCurrentGet), &host) == 0)
        return false;
    return found.dli_fbase == host.dli_fbase;
}

long Faults::count(const std::string &call) const
{
    const CallNames &n = call_names();
    auto it = n.slots.find(call);
    if (it == n.slots.end() || static_cast<size_t>(it->second) >= counts_.size())
        return 0;
    return counts_[static_cast<size_t>(it->second)];
}

Faults &faults()
{
    static Faults instance;
    return instance;
}

// ---- Strings ------------------------------------------------------------------------------

std::u16string to_u16(const std::string &s)
{
    std::u16string out;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else {
            size_t need = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
            if (need != 0 && i + need <= n) {
                char32_t v = c & (0x7F >> need);
                bool ok = true;
                for (size_t k = 1; k < need; ++k) {
                    unsigned char cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    v = (v << 6) | (cc & 0x3F);
                }
                static const char32_t min_of[5] = {0, 0, 0x80, 0x800, 0x10000};
                if (ok && v >= min_of[need] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string to_utf8(const char16_t *w)
{
    std::string out;
    if (w == nullptr)
        return out;
    for (size_t i = 0; w[i] != 0; ++i) {
        char32_t cp = w[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string to_utf8(const std::u16string &w)
{
    return to_utf8(w.c_str());
}

std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool iequal(const std::string &a, const std::string &b)
{
    return lower(a) == lower(b);
}

std::string quoted(const std::string &s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string shown(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (control_byte(c)) {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace vyx::host

// ---- Wide and narrow strings (toolkit calls) ------------------------------------------------

extern "C" char16_t *ProStringToWstring(char16_t *wide, const char *narrow)
{
    if (wide == nullptr)
        return wide;
    std::u16string w = vyx::host::to_u16(narrow != nullptr ? narrow : "");
    std::copy(w.begin(), w.end(), wide);
    wide[w.size()] = 0;
    return wide;
}

extern "C" char *WideToNarrowCopy(char *narrow, const char16_t *wide)
{
    if (narrow == nullptr)
        return narrow;
    std::string s = vyx::host::to_utf8(wide);
    std::copy(s.begin(), s.end(), narrow);
    narrow[s.size()] = '\0';
    return narrow;
}

extern "C" char16_t *ProStringToWstringN(char16_t *wide, size_t size, const char *narrow)
{
    if (wide == nullptr || size == 0)
        return wide;
    std::u16string w = vyx::host::to_u16(narrow != nullptr ? narrow : "");
    size_t n = std::min(w.size(), size - 1);
    if (n < w.size() && n > 0 && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF)
        --n;   // a character of two units stays whole
    std::copy(w.begin(), w.begin() + static_cast<long>(n), wide);
    wide[n] = 0;
    return wide;
}

extern "C" char *WideToNarrowCopyN(char *narrow, size_t size, const char16_t *wide)
{
    if (narrow == nullptr || size == 0)
        return narrow;
    std::string s = vyx::host::to_utf8(wide);
    size_t n = std::min(s.size(), size - 1);
    if (n < s.size())
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;   // back to the start of the character that does not fit
    std::copy(s.begin(), s.begin() + static_cast<long>(n), narrow);
    narrow[n] = '\0';
    return narrow;
}
