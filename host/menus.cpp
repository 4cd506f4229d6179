// Menus: registration from menu files, the shown menus, button presses, the menu loops and
// the run-time string menus.

#include "menus.h"

#include <algorithm>
#include <sstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vyx::host {

namespace {

const char *const host_menu_names[] = {"part", "feat", "datum"};

bool is_host_menu_name(const std::string &name)
{
    for (const char *n : host_menu_names)
        if (name == n)
            return true;
    return false;
}

const bool reset_registered = (on_reset([] { menus().clear(); }), true);

std::string join(const std::vector<std::string> &items, const std::string &sep)
{
    std::string out;
    for (auto &s : items)
        out += (out.empty() ? "" : sep) + s;
    return out;
}

std::string event_name(const Event &ev)
{
    switch (ev.kind) {
    case Event::Button:
        return "a button press";
    case Event::Pick:
        return "a pick";
    case Event::Type:
        return "typed input";
    case Event::Abort:
        return "an abort";
    case Event::Choose:
        return "a choice from a string menu";
    }
    return "an event";
}

}  // namespace

MenuButton *Menu::button(const std::string &name)
{
    for (auto &b : buttons)
        if (b.name == name)
            return &b;
    return nullptr;
}

Menus &menus()
{
    static Menus instance;
    return instance;
}

void Menus::clear()
{
    menus_.clear();
    stack_.clear();
    pushed_.clear();
    frames_.clear();
    next_id_ = 1;
    next_serial_ = 1;
    next_group_ = 1;
}

Menu *Menus::find(const std::string &name)
{
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : &it->second;
}

bool Menus::shown(const std::string &name) const
{
    for (auto &s : stack_)
        if (s.name == name)
            return true;
    // The host's own menus stay on the screen below the others.
    auto base = base_menus();
    return std::find(base.begin(), base.end(), name) != base.end();
}

bool Menus::usable(const std::string &name) const
{
    if (stack_.empty()) {
        auto base = base_menus();
        return std::find(base.begin(), base.end(), name) != base.end();
    }
    int front = stack_.back().group;
    for (auto &s : stack_)
        if (s.name == name && s.group == front)
            return true;
    return false;
}

std::vector<std::string> Menus::base_menus() const
{
    std::vector<std::string> out;
    for (const char *n : host_menu_names) {
        auto it = menus_.find(n);
        if (it != menus_.end() && it->second.host_menu)
            out.push_back(n);
    }
    return out;
}

std::string Menus::describe(const Menu &menu) const
{
    std::vector<std::string> parts;
    for (auto &b : menu.buttons) {
        std::string s = b.title ? "[" + b.name + "]" : b.name;
        if (b.highlighted)
            s = "*" + s;
        if (!b.active)
            s += " (inactive)";
        parts.push_back(s);
    }
    return join(parts, " | ");
}

ProError Menus::load_file(const std::string &menu, const std::string &path, bool extension, std::string &error)
{
    if (access(path.c_str(), F_OK) != 0) {
        error = path + ": no such menu file";
        return PRO_TK_E_NOT_FOUND;
    }
    std::string content;
    if (!read_bounded(path, "a menu file", max_text_file_size, content, error))
        return PRO_TK_INVALID_FILE;
    std::istringstream in(content);
    std::string raw;
    int number = 0;
    std::string name;
    std::vector<MenuButton> buttons;
    auto fail = [&](const std::string &what) {
        error = path + ":" + std::to_string(number) + ": " + what;
        return PRO_TK_INVALID_FILE;
    };
    while (std::getline(in, raw)) {
        ++number;
        std::vector<std::string> w;
        try {
            w = split_words(raw);
        } catch (const std::exception &e) {
            return fail(e.what());
        }
        if (w.empty())
            continue;
        const char *head = extension ? "extends" : "menu";
        if (name.empty()) {
            if (w[0] != head || w.size() != 2)
                return fail(std::string("the file must begin with ") + head + " \"NAME\"");
            name = w[1];
            if (name != menu)
                return fail("the file is for menu \"" + name + "\", not \"" + menu + "\"");
            continue;
        }
        if (w[0] != "button" || w.size() < 2 || w.size() > 3 || w[1].empty())
            return fail("expected button \"NAME\" [\"HELP\"]");
        if (w[1] == menu)
            return fail("button \"" + w[1] + "\" has the menu's own name, which is its title button");
        for (auto &b : buttons)
            if (b.name == w[1])
                return fail("button \"" + w[1] + "\" is listed twice");
        MenuButton b;
        b.name = w[1];
        b.help = w.size() == 3 ? w[2] : "";
        buttons.push_back(b);
    }
    if (name.empty()) {
        error = path + ": empty menu file";
        return PRO_TK_INVALID_FILE;
    }
    if (extension) {
        Menu *m = find(menu);
        if (m == nullptr) {
            error = path + ": menu \"" + menu + "\" is not registered";
            return PRO_TK_E_NOT_FOUND;
        }
        for (auto &b : buttons)
            if (m->button(b.name) != nullptr) {
                error = path + ": menu \"" + menu + "\" already has a button \"" + b.name + "\"";
                return PRO_TK_E_FOUND;
            }
        for (auto &b : buttons)
            m->buttons.push_back(b);
        return PRO_TK_NO_ERROR;
    }
    Menu m;
    m.name = menu;
    m.file = path;
    m.id = next_id_++;
    m.host_menu = is_host_menu_name(menu);
    MenuButton title;
    title.name = menu;
    title.title = true;
    m.buttons.push_back(title);
    for (auto &b : buttons)
        m.buttons.push_back(b);
    menus_[menu] = std::move(m);
    return PRO_TK_NO_ERROR;
}

ProError Menus::show(ProMenuType type, const std::string &name)
{
    Menu *m = find(name);
    if (m == nullptr)
        return PRO_TK_E_NOT_FOUND;
    for (auto &s : stack_)
        if (s.name == name)
            return PRO_TK_E_FOUND;
    ShownMenu s;
    s.name = name;
    s.type = type;
    s.serial = next_serial_++;
    s.group = (type == PROMENUTYPE_MAIN || stack_.empty()) ? next_group_++ : stack_.back().group;
    stack_.push_back(s);
    // A menu comes up with every button active and none highlighted.
    for (auto &b : m->buttons) {
        b.active = true;
        b.highlighted = false;
    }
    transcript().add("menu", "show " + quoted(name) + (type == PROMENUTYPE_MAIN ? " (main): " : " (sub): ") + describe(*m));
    return PRO_TK_NO_ERROR;
}

ProError Menus::close_last(std::optional<int> status)
{
    if (stack_.empty())
        return PRO_TK_E_NOT_FOUND;
    ShownMenu s = stack_.back();
    stack_.pop_back();
    if (status) {
        for (auto &f : frames_)
            if (f.target == s.serial)
                f.status = *status;
    }
    transcript().add("menu", "close " + quoted(s.name) + (status ? " with status " + std::to_string(*status) : ""));
    return PRO_TK_NO_ERROR;
}

ProError Menus::process(const std::string &name, int *action)
{
    if (stack_.empty())
        return PRO_TK_E_NOT_FOUND;
    long target = 0;
    std::string target_name;
    if (name.empty()) {
        target = stack_.back().serial;
        target_name = stack_.back().name;
    } else {
        for (auto &s : stack_)
            if (s.name == name) {
                target = s.serial;
                target_name = s.name;
            }
        if (target == 0)
            return PRO_TK_E_NOT_FOUND;
    }
    frames_.push_back({target, 0});
    const size_t frame = frames_.size() - 1;
    transcript().add("menu", "process " + quoted(target_name));
    auto open = [&] {
        for (auto &s : stack_)
            if (s.serial == target)
                return true;
        return false;
    };
    while (open()) {
        if (!one_menu_event("a choice in the menus processed for " + quoted(target_name)))
            break;
    }
    int status = frames_[frame].status;
    frames_.resize(frame);
    if (open())
        return PRO_TK_GENERAL_ERROR;   // the session ended or stopped with the menu still up
    if (action != nullptr)
        *action = status;
    return PRO_TK_NO_ERROR;
}

void Menus::top_level_loop()
{
    transcript().add("host", "menus: " + join(base_menus(), ", "));
    while (one_menu_event(""))
        ;
}

bool Menus::one_menu_event(const std::string &waiting_for)
{
    if (session().stopped())
        return false;
    // A pushed command is taken first, as if the user had pressed it.
    while (!pushed_.empty()) {
        std::string name = pushed_.front();
        pushed_.pop_front();
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
            if (!usable(it->name))
                continue;
            Menu *m = find(it->name);
            MenuButton *b = m != nullptr ? m->button(name) : nullptr;
            if (b != nullptr && b->active) {
                transcript().add("pushed", quoted(m->name) + " " + quoted(name));
                press(*m, *b);
                return true;
            }
        }
        transcript().add("pushed", quoted(name) + ": no such active button in the menus in front; dropped");
    }
    const std::string what = waiting_for.empty() ? std::string("a menu choice") : waiting_for;
    std::optional<Event> ev = session().next_event(what);
    if (!ev) {
        if (!session().stopped() && !waiting_for.empty())
            session().ran_out(what);
        return false;
    }
    if (ev->kind != Event::Button) {
        session().refuse(*ev, event_name(*ev) + " while the host waits for " + what);
        return false;
    }
    const std::string &menu_name = ev->args[0];
    const std::string &button_name = ev->args[1];
    if (!usable(menu_name)) {
        std::vector<std::string> front;
        if (stack_.empty()) {
            front = base_menus();
        } else {
            for (auto &s : stack_)
                if (s.group == stack_.back().group)
                    front.push_back(s.name);
        }
        std::string why = shown(menu_name) ? "menu \"" + menu_name + "\" is shown but other menus are in front of it"
                                           : "menu \"" + menu_name + "\" is not shown";
        session().refuse(*ev, why + " (in front: " + join(front, ", ") + ")");
        return false;
    }
    Menu *m = find(menu_name);
    MenuButton *b = m->button(button_name);
    if (b == nullptr) {
        session().refuse(*ev, "menu \"" + menu_name + "\" has no button \"" + button_name + "\" (" + describe(*m) + ")");
        return false;
    }
    if (!b->active) {
        session().refuse(*ev, "button \"" + button_name + "\" of menu \"" + menu_name + "\" is inactive");
        return false;
    }
    press(*m, *b);
    return true;
}

void Menus::press(Menu &menu, MenuButton &button)
{
    // The callbacks may change the menus: take what is needed first.
    const std::string menu_name = menu.name;
    const std::string button_name = button.name;
    ProMenubuttonAction pre = button.preaction;
    ProAppData pre_data = button.preaction_data;
    int pre_value = button.preaction_value;
    ProMenubuttonAction action = button.action;
    ProAppData data = button.action_data;
    int value = button.action_value;
    transcript().add("press", quoted(menu_name) + " " + quoted(button_name));
    if (pre != nullptr) {
        int r = pre(pre_data, pre_value);
        if (r != 0) {
            transcript().add("press", quoted(button_name) + " blocked by its pre-action (" + std::to_string(r) + ")");
            return;
        }
    }
    if (Menu *m = find(menu_name)) {
        if (MenuButton *b = m->button(button_name)) {
            bool data_mode = m->data_mode || m->mode == PROMENUMODE_DATA;
            b->highlighted = data_mode ? !b->highlighted : true;
        }
    }
    if (action == nullptr) {
        transcript().add("press", quoted(button_name) + " has no action");
        return;
    }
    action(data, value);
}

void load_host_menus(const std::string &menu_dir)
{
    for (const char *n : host_menu_names) {
        std::string path = menu_dir + "/" + n + ".mnu";
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            continue;
        std::string error;
        if (menus().find(n) == nullptr && menus().load_file(n, path, false, error) != PRO_TK_NO_ERROR)
            transcript().add("menu error", error);
    }
}

void use_text_dir(const std::string &text_dir)
{
    config().text_dir = text_dir;
    config().message_dir = text_dir + "/" + config().language;
    config().menu_dir = config().message_dir + "/menus";
    load_host_menus(config().menu_dir);
}

}  // namespace vyx::host

using namespace vyx::host;

namespace {

ProError register_file(const char *menu, const char *file, int *menu_id, bool extension)
{
    if (menu == nullptr || file == nullptr || menu[0] == '\0' || file[0] == '\0')
        return PRO_TK_BAD_INPUTS;
    if (config().menu_dir.empty())
        return PRO_TK_BAD_CONTEXT;
    if (!extension) {
        if (Menu *m = menus().find(menu)) {
            if (menu_id != nullptr)
                *menu_id = m->id;
            return PRO_TK_NO_ERROR;
        }
    }
    std::string path = config().menu_dir + "/" + file;
    std::string error;
    ProError status = menus().load_file(menu, path, extension, error);
    if (status != PRO_TK_NO_ERROR) {
        transcript().add("menu error", error);
        return status;
    }
    Menu *m = menus().find(menu);
    if (menu_id != nullptr && m != nullptr)
        *menu_id = m->id;
    return PRO_TK_NO_ERROR;
}

MenuButton *lookup(const char *menu, const char *button, ProError &status)
{
    status = PRO_TK_BAD_INPUTS;
    if (menu == nullptr || button == nullptr)
        return nullptr;
    status = PRO_TK_E_NOT_FOUND;
    Menu *m = menus().find(menu);
    if (m == nullptr)
        return nullptr;
    MenuButton *b = m->button(button);
    if (b != nullptr)
        status = PRO_TK_NO_ERROR;
    return b;
}

}  // namespace

extern "C" ProError ProMenuFileRegister(const char *menu, const char *file, int *menu_id)
{
    VYXHOST_CALL();
    return register_file(menu, file, menu_id, false);
}

extern "C" ProError ProMenuAuxfileRegister(const char *menu, const char *file, int *menu_id)
{
    VYXHOST_CALL();
    return register_file(menu, file, menu_id, true);
}

namespace {

// Binds a callback, its data and its value to a button: the action or the pre-action.
ProError bind(const char *menu, const char *button, ProMenubuttonAction MenuButton::*callback,
              ProAppData MenuButton::*data, int MenuButton::*value, ProMenubuttonAction action, ProAppData app_data,
              int app_int)
{
    ProError status;
    MenuButton *b = lookup(menu, button, status);
    if (b == nullptr)
        return status;
    b->*callback = action;
    b->*data = app_data;
    b->*value = app_int;
    return PRO_TK_NO_ERROR;
}

}  // namespace

extern "C" ProError ProMenubuttonActionSet(const char *menu, const char *button, ProMenubuttonAction action,
                                           ProAppData app_data, int app_int)
{
    VYXHOST_CALL();
    return bind(menu, button, &MenuButton::action, &MenuButton::action_data, &MenuButton::action_value, action,
                app_data, app_int);
}

extern "C" ProError ProMenubuttonPreactionSet(const char *menu, const char *button, ProMenubuttonAction action,
                                              ProAppData app_data, int app_int)
{
    VYXHOST_CALL();
    return bind(menu, button, &MenuButton::preaction, &MenuButton::preaction_data, &MenuButton::preaction_value,
                action, app_data, app_int);
}

extern "C" ProError ProMenuCreate(ProMenuType type, const char *menu, int *menu_id)
{
    VYXHOST_CALL();
    if (menu == nullptr || (type != PROMENUTYPE_MAIN && type != PROMENUTYPE_SUB))
        return PRO_TK_BAD_INPUTS;
    ProError status = menus().show(type, menu);
    if (status == PRO_TK_NO_ERROR && menu_id != nullptr)
        *menu_id = menus().find(menu)->id;
    return status;
}

extern "C" ProError ProMenuProcess(const char *menu, int *action)
{
    VYXHOST_CALL();
    return menus().process(menu != nullptr ? menu : "", action);
}

extern "C" ProError ProMenuDelete(void)
{
    VYXHOST_CALL();
    return menus().close_last(std::nullopt);
}

extern "C" ProError ProMenuDeleteWithStatus(int status)
{
    VYXHOST_CALL();
    return menus().close_last(status);
}

extern "C" ProError ProMenuVisibilityGet(const char *menu, ProBoolean *visible)
{
    VYXHOST_CALL();
    if (menu == nullptr || visible == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (menus().find(menu) == nullptr)
        return PRO_TK_E_NOT_FOUND;
    *visible = menus().shown(menu) ? PRO_B_TRUE : PRO_B_FALSE;
    return PRO_TK_NO_ERROR;
}

namespace {

ProError button_state(const char *menu, const char *button, bool MenuButton::*field, bool value, const char *what)
{
    ProError status;
    MenuButton *b = lookup(menu, button, status);
    if (b == nullptr)
        return status;
    if (b->*field != value)
        transcript().add("button", quoted(menu) + " " + quoted(button) + " " + what);
    b->*field = value;
    return PRO_TK_NO_ERROR;
}

}  // namespace

extern "C" ProError ProMenubuttonActivate(const char *menu, const char *button)
{
    VYXHOST_CALL();
    return button_state(menu, button, &MenuButton::active, true, "active");
}

extern "C" ProError ProMenubuttonDeactivate(const char *menu, const char *button)
{
    VYXHOST_CALL();
    return button_state(menu, button, &MenuButton::active, false, "inactive");
}

extern "C" ProError ProMenubuttonHighlight(const char *menu, const char *button)
{
    VYXHOST_CALL();
    return button_state(menu, button, &MenuButton::highlighted, true, "highlighted");
}

extern "C" ProError ProMenubuttonUnhighlight(const char *menu, const char *button)
{
    VYXHOST_CALL();
    return button_state(menu, button, &MenuButton::highlighted, false, "unhighlighted");
}

extern "C" ProError ProMenuDatamodeSet(const char *menu, ProBoolean data_mode)
{
    VYXHOST_CALL();
    if (menu == nullptr)
        return PRO_TK_BAD_INPUTS;
    Menu *m = menus().find(menu);
    if (m == nullptr)
        return PRO_TK_E_NOT_FOUND;
    m->data_mode = data_mode != PRO_B_FALSE;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProMenuModeSet(const char *menu, ProMenuMode mode)
{
    VYXHOST_CALL();
    if (menu == nullptr || (mode != PROMENUMODE_OPERATIONAL && mode != PROMENUMODE_DATA))
        return PRO_TK_BAD_INPUTS;
    Menu *m = menus().find(menu);
    if (m == nullptr)
        return PRO_TK_E_NOT_FOUND;
    m->mode = mode;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProMenuCommandPush(const char *button)
{
    VYXHOST_CALL();
    if (button == nullptr || button[0] == '\0')
        return PRO_TK_BAD_INPUTS;
    menus().push_command(button);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProMenubuttonLocationSet(const char *menu, const char *button, int position)
{
    VYXHOST_CALL();
    if (menu == nullptr || button == nullptr || position < 0)
        return PRO_TK_BAD_INPUTS;
    Menu *m = menus().find(menu);
    if (m == nullptr)
        return PRO_TK_E_NOT_FOUND;
    auto &bs = m->buttons;
    auto it = std::find_if(bs.begin(), bs.end(), [&](const MenuButton &b) { return b.name == button; });
    if (it == bs.end())
        return PRO_TK_E_NOT_FOUND;
    if (it->title)
        return PRO_TK_BAD_INPUTS;
    MenuButton b = *it;
    bs.erase(it);
    // Position 0 is the first button after the title.
    size_t at = std::min(bs.size(), static_cast<size_t>(position) + 1);
    bs.insert(bs.begin() + static_cast<long>(at), b);
    return PRO_TK_NO_ERROR;
}

namespace {

// The strings of the last string menu and the array handed out for them; the host's until the
// next call.
struct StringsChoice {
    std::vector<std::unique_ptr<char16_t[]>> strings;
    ProArray array = nullptr;
    void clear()
    {
        host_array_free(&array);
        strings.clear();
    }
};

StringsChoice &strings_choice()
{
    static StringsChoice choice;
    return choice;
}

const bool strings_reset = (on_reset([] { strings_choice().clear(); }), true);

}  // namespace

extern "C" ProError ProMenuStringsSelect(const char16_t *title, char16_t **strings, int max_choices, char16_t **help,
                                         char16_t ***selected, int *n_selected)
{
    VYXHOST_CALL();
    if (title == nullptr || strings == nullptr || selected == nullptr || n_selected == nullptr || max_choices == 0 ||
        max_choices < -1)
        return PRO_TK_BAD_INPUTS;
    const size_t limit = 10000;
    std::vector<std::string> names;
    while (names.size() < limit && strings[names.size()] != nullptr && strings[names.size()][0] != 0)
        names.push_back(to_utf8(strings[names.size()]));
    if (names.size() == limit)
        return PRO_TK_BAD_INPUTS;
    std::vector<std::string> helps(names.size());
    if (help != nullptr) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (help[i] == nullptr || help[i][0] == 0)
                break;
            helps[i] = to_utf8(help[i]);
        }
    }
    strings_choice().clear();
    std::string menu_title = to_utf8(title);
    std::vector<std::string> listing;
    for (size_t i = 0; i < names.size(); ++i)
        listing.push_back(names[i] + (helps[i].empty() ? "" : " (" + helps[i] + ")"));
    transcript().add("menu", "strings " + quoted(menu_title) + ": " + (listing.empty() ? "(none)" : "") +
                                 [&] {
                                     std::string s;
                                     for (auto &l : listing)
                                         s += (s.empty() ? "" : " | ") + l;
                                     return s;
                                 }());
    std::vector<size_t> chosen;
    const std::string what = "a choice from the string menu " + quoted(menu_title);
    while (max_choices < 0 || chosen.size() < static_cast<size_t>(max_choices)) {
        std::optional<Event> ev = session().next_event(what);
        if (!ev) {
            if (!session().stopped())
                session().ran_out(what);
            return PRO_TK_USER_ABORT;
        }
        if (ev->kind == Event::Abort)
            return PRO_TK_USER_ABORT;
        if (ev->kind != Event::Choose) {
            session().refuse(*ev, event_name(*ev) + " while the host waits for " + what);
            return PRO_TK_USER_ABORT;
        }
        if (ev->args[0] == "none")
            break;
        size_t k = 0;
        while (k < names.size() && names[k] != ev->args[0])
            ++k;
        if (k == names.size()) {
            session().refuse(*ev, "the string menu " + quoted(menu_title) + " has no " + quoted(ev->args[0]));
            return PRO_TK_USER_ABORT;
        }
        if (std::find(chosen.begin(), chosen.end(), k) != chosen.end()) {
            session().refuse(*ev, quoted(ev->args[0]) + " is chosen already");
            return PRO_TK_USER_ABORT;
        }
        chosen.push_back(k);
    }
    StringsChoice &c = strings_choice();
    c.array = host_array_new(sizeof(char16_t *), true);
    for (size_t k : chosen) {
        std::u16string w = to_u16(names[k]);
        auto buf = std::make_unique<char16_t[]>(w.size() + 1);
        std::copy(w.begin(), w.end(), buf.get());
        buf[w.size()] = 0;
        char16_t *p = buf.get();
        c.strings.push_back(std::move(buf));
        host_array_push(&c.array, &p);
    }
    *selected = static_cast<char16_t **>(c.array);
    *n_selected = static_cast<int>(chosen.size());
    transcript().add("menu", "strings " + quoted(menu_title) + " closed, " + std::to_string(chosen.size()) + " chosen");
    return PRO_TK_NO_ERROR;
}
