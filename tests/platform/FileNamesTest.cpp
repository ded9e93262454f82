/*
 * Checks the extension helpers on names chosen in save dialogs. withDefaultExtension appends the
 * given extension only when the file's own name has none. withExtension replaces an extension or
 * appends one. fileExtension returns the extension without its dot, or an empty string when there
 * is none. The cases cover a dot inside a folder name, a leading dot and a dot inside a position
 * stamp, none of which counts as an extension.
 */
#include <gtest/gtest.h>

#include "platform/FileNames.h"

namespace {

TEST(FileNames, ADefaultExtensionIsAddedOnlyToANameWithoutOne) {
    struct Case {
        const char* chosen;
        const char* withRfs;  // withDefaultExtension(chosen, "rfs")
        const char* withJpg;  // withExtension(chosen, "jpg")
    };
    const Case cases[] = {
        {"/d/band1", "/d/band1.rfs", "/d/band1.jpg"},
        {"/d/band1.rfs", "/d/band1.rfs", "/d/band1.jpg"},
        {"/d/band1.txt", "/d/band1.txt", "/d/band1.jpg"},
        // A dot inside the stamp of a position is no extension.
        {"/d/13.0E_2612121405", "/d/13.0E_2612121405.rfs", "/d/13.0E_2612121405.jpg"},
        {"/d/13.0E_2612121405_10700-12750 H ", "/d/13.0E_2612121405_10700-12750 H .rfs",
         "/d/13.0E_2612121405_10700-12750 H .jpg"},
        {"/d.x/band", "/d.x/band.rfs", "/d.x/band.jpg"},  // a dot in a folder name
        {"/d/.hidden", "/d/.hidden.rfs", "/d/.hidden.jpg"},
    };
    // Both helpers run on the same chosen path, so each case also shows that they agree on whether
    // the name already has an extension.
    for (const Case& c : cases) {
        EXPECT_EQ(withDefaultExtension(QString::fromUtf8(c.chosen), QStringLiteral("rfs")), QString::fromUtf8(c.withRfs));
        EXPECT_EQ(withExtension(QString::fromUtf8(c.chosen), QStringLiteral("jpg")), QString::fromUtf8(c.withJpg));
    }
    EXPECT_EQ(fileExtension(QStringLiteral("/d/band1.rfs")), QStringLiteral("rfs"));
    // A name with no extension gives an empty result, not the last segment of the path.
    EXPECT_TRUE(fileExtension(QStringLiteral("/d/band1")).isEmpty());
}

}  // namespace
