/*
 * Feeds whole command lines to a parser and compares the values found for /name and /addr with a
 * table, then checks that a live parser can be reached through the static Instance() until it is
 * destroyed.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

namespace gumo::host {
namespace {

TEST(CommnadLine, ReadsTheTwoOptions) {
    struct Case {
        const char* line;
        const char* name;  // nullptr: absent
        const char* addr;
    } cases[] = {
        {"", nullptr, nullptr},
        {"/name alice", "alice", nullptr},
        {"  /addr\t10.0.0.2:5000   /name bob ", "bob", "10.0.0.2:5000"},
        {"x /name a y /name b", "b", nullptr},    // a repeated option replaces its value
        {"/name", nullptr, nullptr},              // last word: no value
        {"/name a /name", "a", nullptr},
        {"/NAME a -name b name c", nullptr, nullptr},
        {"/name /addr z", "/addr", "z"},
    };
    // In "/name /addr z" the word /addr serves twice, as the value of /name and as the option that
    // takes z.
    for (const Case& c : cases) {
        CommnadLine cl;
        cl.Parse(c.line);
        EXPECT_EQ(cl.Name().has_value(), c.name != nullptr) << c.line;
        // A missing value has already failed the check above, and an empty optional must not be
        // read.
        if (c.name && cl.Name()) {
            EXPECT_EQ(*cl.Name(), c.name) << c.line;
        }
        EXPECT_EQ(cl.Addr().has_value(), c.addr != nullptr) << c.line;
        if (c.addr && cl.Addr()) {
            EXPECT_EQ(*cl.Addr(), c.addr) << c.line;
        }
    }
}

TEST(CommnadLine, RegistersItselfWhileItLives) {
    EXPECT_EQ(CommnadLine::Instance(), nullptr);
    {
        CommnadLine cl;
        EXPECT_EQ(CommnadLine::Instance(), &cl);
    }
    EXPECT_EQ(CommnadLine::Instance(), nullptr);
}

}  // namespace
}  // namespace gumo::host
