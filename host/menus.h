#pragma once

// Menus of the stand-in host: registered menus, the shown menus, button presses and the menu
// loops (the host's own top-level loop and ProMenuProcess).

#include "host.h"

#include <deque>

namespace vyx::host {

struct MenuButton {
    std::string name;
    std::string help;
    bool title = false;   // the button that bears the menu's own name
    ProMenubuttonAction action = nullptr;
    ProAppData action_data = nullptr;
    int action_value = 0;
    ProMenubuttonAction preaction = nullptr;
    ProAppData preaction_data = nullptr;
    int preaction_value = 0;
    bool active = true;
    bool highlighted = false;
};

struct Menu {
    std::string name;
    std::string file;
    int id = 0;
    bool host_menu = false;    // one of the host's own menus (part, feat, datum)
    bool data_mode = false;
    ProMenuMode mode = PROMENUMODE_OPERATIONAL;
    std::vector<MenuButton> buttons;   // the title button first
    MenuButton *button(const std::string &name);
};

struct ShownMenu {
    std::string name;
    ProMenuType type = PROMENUTYPE_MAIN;
    int group = 0;
    long serial = 0;
};

class Menus {
public:
    // Reads a menu file ("menu NAME" then "button NAME HELP" lines) or an extension file
    // ("extends NAME" then button lines). Errors name the file and line.
    ProError load_file(const std::string &menu, const std::string &path, bool extension, std::string &error);
    Menu *find(const std::string &name);
    bool shown(const std::string &name) const;
    bool usable(const std::string &name) const;   // shown and in the group in front
    const std::vector<ShownMenu> &stack() const { return stack_; }
    std::map<std::string, Menu> &registered() { return menus_; }

    ProError show(ProMenuType type, const std::string &name);
    ProError close_last(std::optional<int> status);
    ProError process(const std::string &name, int *action);
    void push_command(const std::string &button) { pushed_.push_back(button); }

    // The host's own loop: runs the session's events until it ends or stops.
    void top_level_loop();
    // Presses a button as the user would: the pre-action, the highlight, the action.
    void press(Menu &menu, MenuButton &button);
    // The host menus shown when no other menu is up (part, feat, datum as far as known).
    std::vector<std::string> base_menus() const;
    std::string describe(const Menu &menu) const;
    void clear();

private:
    // Waits for one menu event and carries it out; false when the session ended or stopped.
    bool one_menu_event(const std::string &waiting_for);
    std::map<std::string, Menu> menus_;
    std::vector<ShownMenu> stack_;
    std::deque<std::string> pushed_;
    struct Frame {
        long target;
        int status;
    };
    std::vector<Frame> frames_;
    int next_id_ = 1;
    long next_serial_ = 1;
    int next_group_ = 1;
};
Menus &menus();

// Loads the host's own menus (part, feat, datum) from the menu directory, when they are there.
void load_host_menus(const std::string &menu_dir);

// For tests that call the toolkit without the plug-in's start-up: the application's text
// directory (holding usascii/) as the toolkit layer would set it up, with the host's menus.
void use_text_dir(const std::string &text_dir);

}  // namespace vyx::host
