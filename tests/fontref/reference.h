// A second reader of real font files, built on FreeType and on a few lines of independent
// table parsing, against which the font library's results are compared.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_SFNT_NAMES_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fontref {

inline uint16_t be16(const std::vector<uint8_t>& b, size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
inline uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) return 0;
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The first Windows US-English name record of an ID, as UTF-16 units; "N/A" when there is none
// or it is empty.
inline std::u16string windowsName(FT_Face face, unsigned id) {
    const FT_UInt n = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < n; ++i) {
        FT_SfntName nm;
        if (FT_Get_Sfnt_Name(face, i, &nm) != 0) continue;
        if (nm.platform_id != 3 || nm.language_id != 0x0409 || nm.name_id != id) continue;
        std::u16string s;
        for (FT_UInt k = 0; k + 1 < nm.string_len; k += 2)
            s.push_back(static_cast<char16_t>(nm.string[k] << 8 | nm.string[k + 1]));
        if (s.empty() || s[0] == 0) break;
        return s;
    }
    return u"N/A";
}

// One component of a composite glyph as FreeType reports it.
struct RefComponent {
    int index = 0;
    unsigned flags = 0;
    int arg1 = 0, arg2 = 0;
    double a = 1, b = 0, c = 0, d = 1;  // x' = a x + c y, y' = b x + d y
    bool scaled() const { return flags & (0x0008 | 0x0040 | 0x0080); }
};

struct RefPoint {
    long x, y;
    int on;
    bool operator==(const RefPoint&) const = default;
};

struct RefOutline {
    std::vector<int> ends;
    std::vector<RefPoint> points;
};

class RefFont {
public:
    explicit RefFont(const std::string& path) {
        if (FT_Init_FreeType(&lib_) != 0) return;
        if (FT_New_Face(lib_, path.c_str(), 0, &face_) != 0) { face_ = nullptr; return; }
        table(TTAG_head, head_);
        table(TTAG_hhea, hhea_);
        table(TTAG_hmtx, hmtx_);
        table(TTAG_maxp, maxp_);
        table(TTAG_loca, loca_);
        table(TTAG_glyf, glyf_);
        table(TTAG_cmap, cmap_);
        table(TTAG_kern, kern_);
        numGlyphs_ = be16(maxp_, 4);
        numHMetrics_ = be16(hhea_, 34);
        longLoca_ = be16(head_, 50) != 0;
    }
    ~RefFont() {
        if (face_) FT_Done_Face(face_);
        if (lib_) FT_Done_FreeType(lib_);
    }
    RefFont(const RefFont&) = delete;
    RefFont& operator=(const RefFont&) = delete;

    bool ok() const { return face_ != nullptr; }
    FT_Face face() const { return face_; }
    int numGlyphs() const { return numGlyphs_; }

    bool table(FT_ULong tag, std::vector<uint8_t>& out) {
        FT_ULong len = 0;
        if (FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &len) != 0) return false;
        out.resize(len);
        return FT_Load_Sfnt_Table(face_, tag, 0, out.data(), &len) == 0;
    }

    // The encoding record the library prefers: (3,1), then (1,0), then (3,0), the first of each
    // in table order, an offset of 0 counting as absent.
    bool preferredCmap(int& platform, int& encoding) const {
        const unsigned n = be16(cmap_, 2);
        for (auto [p, e] : {std::pair{3, 1}, std::pair{1, 0}, std::pair{3, 0}}) {
            for (unsigned i = 0; i < n; ++i) {
                const size_t rec = 4 + 8 * i;
                if (be16(cmap_, rec) == p && be16(cmap_, rec + 2) == e && be32(cmap_, rec + 4) != 0) {
                    platform = p;
                    encoding = e;
                    return true;
                }
            }
        }
        return false;
    }

    // Makes FreeType use the first charmap with this platform and encoding.
    bool useCharmap(int platform, int encoding) {
        for (int i = 0; i < face_->num_charmaps; ++i) {
            FT_CharMap cm = face_->charmaps[i];
            if (cm->platform_id == platform && cm->encoding_id == encoding)
                return FT_Set_Charmap(face_, cm) == 0;
        }
        return false;
    }

    // Glyph offsets and header fields read straight from "loca", "glyf" and "hmtx".
    uint32_t locaAt(int g) const { return longLoca_ ? be32(loca_, 4 * g) : 2u * be16(loca_, 2 * g); }
    bool hasData(int g) const { return locaAt(g) != locaAt(g + 1); }
    int glyfXMin(int g) const {
        return hasData(g) ? static_cast<int16_t>(be16(glyf_, locaAt(g) + 2)) : 0;
    }
    int hmtxLsb(int g) const {
        if (g < numHMetrics_) return static_cast<int16_t>(be16(hmtx_, 4 * g + 2));
        return static_cast<int16_t>(be16(hmtx_, 4 * numHMetrics_ + 2 * (g - numHMetrics_)));
    }
    int hmtxAdvance(int g) const {
        return be16(hmtx_, 4 * (g < numHMetrics_ ? g : numHMetrics_ - 1));
    }
    // FreeType moves every loaded outline right by this much: it puts the left phantom point,
    // xMin - lsb, at the origin. A composite glyph whose component asks for its metrics to be
    // used (flag 0x0200; the last such component wins) takes that component's phantom point,
    // in the component's own coordinates.
    int ftShift(int g, int depth = 0) {
        if (depth <= 16) {
            int chosen = -1;
            for (const RefComponent& c : components(g))
                if (c.flags & 0x0200) chosen = c.index;
            if (chosen >= 0) return ftShift(chosen, depth + 1);
        }
        return hmtxLsb(g) - glyfXMin(g);
    }

    // The components of a composite glyph (empty for a simple glyph or a glyph without data).
    std::vector<RefComponent> components(int g) {
        std::vector<RefComponent> out;
        if (FT_Load_Glyph(face_, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_RECURSE) != 0)
            return out;
        FT_GlyphSlot slot = face_->glyph;
        if (slot->format != FT_GLYPH_FORMAT_COMPOSITE) return out;
        for (FT_UInt i = 0; i < slot->num_subglyphs; ++i) {
            FT_Int index, arg1, arg2;
            FT_UInt flags;
            FT_Matrix m;
            FT_Get_SubGlyph_Info(slot, i, &index, &flags, &arg1, &arg2, &m);
            RefComponent c;
            c.index = index;
            c.flags = flags;
            c.arg1 = arg1;
            c.arg2 = arg2;
            c.a = m.xx / 65536.0;
            c.b = m.yx / 65536.0;
            c.c = m.xy / 65536.0;
            c.d = m.yy / 65536.0;
            out.push_back(c);
        }
        return out;
    }

    // FreeType's own outline of a glyph, unscaled and unhinted.
    bool load(int g, RefOutline& o) {
        o = {};
        if (FT_Load_Glyph(face_, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
        const FT_Outline& ol = face_->glyph->outline;
        for (int c = 0; c < ol.n_contours; ++c) o.ends.push_back(ol.contours[c]);
        for (int i = 0; i < ol.n_points; ++i)
            o.points.push_back({ol.points[i].x, ol.points[i].y, ol.tags[i] & 1});
        return true;
    }

    // The first horizontal format-0 "kern" subtable (coverage exactly 0x0001), parsed here from
    // the raw table, pairs in file order; and how many subtables FreeType would use (it adds up
    // the values of every horizontal format-0 subtable).
    struct KernPair { uint16_t left, right; int16_t value; };
    std::vector<KernPair> firstKernSubtable(int* horizontalSubtables = nullptr) const {
        std::vector<KernPair> pairs;
        bool chosen = false;
        int horizontal = 0;
        const unsigned n = be16(kern_, 2);
        size_t at = 4;
        for (unsigned i = 0; i < n && at + 6 <= kern_.size(); ++i) {
            const unsigned length = be16(kern_, at + 2), coverage = be16(kern_, at + 4);
            if ((coverage & 0xFF07) == 0x0001) ++horizontal;
            if (!chosen && coverage == 0x0001) {
                chosen = true;
                const unsigned nPairs = be16(kern_, at + 6);
                for (unsigned k = 0; k < nPairs && at + 14 + 6 * k + 6 <= kern_.size(); ++k) {
                    const size_t p = at + 14 + 6 * k;
                    pairs.push_back({be16(kern_, p), be16(kern_, p + 2),
                                     static_cast<int16_t>(be16(kern_, p + 4))});
                }
            }
            if (length == 0) break;
            at += length;
        }
        if (horizontalSubtables) *horizontalSubtables = horizontal;
        return pairs;
    }

    std::u16string name(unsigned id) const { return windowsName(face_, id); }

private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    std::vector<uint8_t> head_, hhea_, hmtx_, maxp_, loca_, glyf_, cmap_, kern_;
    int numGlyphs_ = 0, numHMetrics_ = 0;
    bool longLoca_ = false;
};

}  // namespace fontref
