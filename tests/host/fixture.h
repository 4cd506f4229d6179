#pragma once

// A fresh stand-in host for each test, with the shipped message and menu files, and a session
// given as text.

#include "host.h"
#include "menus.h"
#include "model.h"
#include "selection.h"

#include <gtest/gtest.h>

#include <string>

class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vyx::host::reset();
        vyx::host::config().text_dir = VYX_TEXT_DIR;
        vyx::host::config().message_dir = std::string(VYX_TEXT_DIR) + "/usascii";
        vyx::host::config().menu_dir = std::string(VYX_TEXT_DIR) + "/usascii/menus";
    }

    // The user's part of the test: a session's lines.
    void user(const std::string &lines) { vyx::host::session().load_text(lines, "test.ses"); }

    // The error of a session refused when it is read, or "" when it is taken.
    std::string refusal(const std::string &lines)
    {
        try {
            user(lines);
        } catch (const vyx::host::SessionError &e) {
            return e.what();
        }
        return "";
    }

    bool stopped() const { return vyx::host::session().stopped(); }
    std::string error() const { return vyx::host::session().error(); }

    // The texts of the transcript entries of a kind, in order.
    std::vector<std::string> entries(const std::string &kind) const
    {
        std::vector<std::string> out;
        for (auto &e : vyx::host::transcript().entries())
            if (e.kind == kind)
                out.push_back(e.text);
        return out;
    }

    bool transcript_has(const std::string &text) const { return vyx::host::transcript().has(text); }
};
