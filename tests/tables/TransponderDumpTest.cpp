/*
 * Checks that the dump command prints each filled item of a combo box as name[index]=text and
 * leaves out the empty items. Automation runs the script text against the shared state and
 * scripted dialogs, and writes to a QTextStream over a QString.
 */
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QComboBox>

#include "app/Automation.h"
#include "app/SharedState.h"
#include "platform/Dialogs.h"
#include "tables/TransponderDump.h"

namespace {

TEST(TransponderDump, PrintsTheFilledRowsOfTheList) {
    QComboBox list;
    list.addItems({"2  transponders", "10719 V 27500 56 DVB-S2,8P    SK", " 3840 H  7200 34 DVB-S,QPS    K", "", ""});
    SharedState state;
    ScriptedDialogs dialogs;
    QString output;
    QTextStream out(&output);
    Automation automation(state, dialogs, out);
    // The list is registered before the script runs, so that the name transponders in the script
    // and in the output refers to it.
    addTransponderDump(automation, &list);
    ASSERT_TRUE(automation.runText(QStringLiteral("dump transponders\n"))) << automation.error().toStdString();
    // QTextStream buffers its writes, so it is flushed before the string is compared.
    out.flush();
    EXPECT_EQ(output, QStringLiteral("transponders[0]=2  transponders\n"
                                     "transponders[1]=10719 V 27500 56 DVB-S2,8P    SK\n"
                                     "transponders[2]= 3840 H  7200 34 DVB-S,QPS    K\n"));
}

}  // namespace
