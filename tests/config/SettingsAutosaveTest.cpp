#include <gtest/gtest.h>

#include <string>

#include "config/SettingsAutosave.h"

namespace {

// A run of ticks, each with the content the settings would give now (one letter).
struct Case {
    const char* name;
    const char* ticks;     // contents tick by tick; the file holds "a" at start
    const char* outcomes;  // per tick: '.' nothing, 'W' written, '!' write tried and failed
    const char* expected;  // per tick: '.' nothing, 'w' a write is asked for
};

TEST(SettingsAutosave, AChangeIsWrittenOnceItHasSettledForTwoTicks) {
    const Case cases[] = {
        {"no change, no write", "aaaaaa", "......", "......"},
        {"a change settles, is written once", "bbbbbb", "..W...", "..w..."},
        {"typing keeps it waiting until it settles", "bcdeeee", ".....W.", ".....w."},
        {"a change undone before it settles is not written", "bbaaaa", "......", "......"},
        {"a second change after a write is written too", "bbbbccc", "..W...W", "..w...w"},
        {"a failed write is not retried for the same content", "bbbbbb", "..!...", "..w..."},
        {"after a failure the next change is tried", "bbbccc", "..!..W", "..w..w"},
    };
    for (const Case& c : cases) {
        SettingsAutosave autosave(2);
        autosave.saved("a");
        std::string asked;
        for (size_t i = 0; c.ticks[i]; ++i) {
            const QByteArray content(1, c.ticks[i]);
            const bool write = autosave.tick(content);
            asked += write ? 'w' : '.';
            if (write && c.outcomes[i] == 'W') autosave.saved(content);
            if (write && c.outcomes[i] == '!') autosave.failed(content);
        }
        EXPECT_EQ(asked, c.expected) << c.name;
    }
}

}  // namespace
