#pragma once

// A fresh stand-in host for each test, with the shipped message and menu files, a session
// given as text, and scratch files of the test's own in the temporary directory.

#include "host.h"
#include "menus.h"
#include "model.h"
#include "scratch.h"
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
    // A scratch path of the test's own in the temporary directory (not made), removed when
    // the test ends; scratch_dir makes it a directory.
    std::string scratch(const std::string &name) { return scratch_.path(name); }
    std::string scratch_dir(const std::string &name) { return scratch_.dir(name); }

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

private:
    hosttest::Scratch scratch_;
};
