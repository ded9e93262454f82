/*
 * Tests of the script interpreter that drives a Qt window by object name: set, choose, click and
 * print commands, the line and reason of a failing script, quoted arguments, queued dialog
 * answers, and the virtual clock. The fixture builds one form with an edit, combo box, check box,
 * spin box and button, registers it as TForm1, and appends each handler call to events. Tests then
 * compare events to see which handlers ran, in what order and how often. print writes to output
 * through the QTextStream out.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include "app/Automation.h"
#include "app/SharedState.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {
// A small window with one control of each kind the interpreter drives.
struct ScriptCommands : ::testing::Test {
    // The form parents every control and deletes them with it; automation comes after state,
    // dialogs and out, so those are built before it.
    QWidget form;
    QLineEdit* edit = new QLineEdit("old", &form);
    QComboBox* combo = new QComboBox(&form);
    QCheckBox* check = new QCheckBox("Add", &form);
    QSpinBox* spin = new QSpinBox(&form);
    QPushButton* button = new QPushButton(" Start ", &form);
    SharedState state;
    ScriptedDialogs dialogs;
    QString output;
    QTextStream out{&output};
    Automation automation{state, dialogs, out};
    QStringList events;

    ScriptCommands() {
        edit->setObjectName("Edit23");
        combo->setObjectName("ComboBox7");
        combo->addItems({"Custom ", "Ku low", "C  standard"});
        check->setObjectName("CheckBox2");
        spin->setObjectName("SpinEdit8");
        spin->setRange(0, 10);
        button->setObjectName("Button37");
        automation.addForm("TForm1", &form);
        // Each handler records its signal with the value, e.g. "pick:2", so a test can see a
        // duplicate or a missing call.
        QObject::connect(edit, &QLineEdit::textChanged, [this](const QString& t) { events << "change:" + t; });
        QObject::connect(combo, &QComboBox::activated, [this](int i) { events << QString("pick:%1").arg(i); });
        QObject::connect(check, &QCheckBox::clicked, [this](bool on) { events << QString("check:%1").arg(on); });
        QObject::connect(spin, &QSpinBox::valueChanged, [this](int v) { events << QString("spin:%1").arg(v); });
        QObject::connect(button, &QPushButton::clicked, [this] { events << "click"; });
    }
};
}  // namespace

// The edit starts as "old", yet the first change is "1": typing replaces the selection, and
// textChanged fires once per key.
TEST_F(ScriptCommands, SetTypesAnEditKeyByKeyOverTheSelection) {
    ASSERT_TRUE(automation.runText("set TForm1.Edit23 125"));
    EXPECT_EQ(edit->text(), "125");
    EXPECT_EQ(events, QStringList({"change:1", "change:12", "change:125"}));
}

TEST_F(ScriptCommands, UserActionsRunTheirHandlersOnce) {
    // The second "set CheckBox2 1" adds no "check:1", because the box is already checked.
    ASSERT_TRUE(automation.runText("choose TForm1.ComboBox7 2\nset TForm1.CheckBox2 1\nset TForm1.CheckBox2 1\n"
                                   "set TForm1.SpinEdit8 3\nclick TForm1.Button37\n"));
    EXPECT_EQ(events, QStringList({"pick:2", "check:1", "spin:3", "click"}));
    EXPECT_EQ(combo->currentIndex(), 2);
}

TEST_F(ScriptCommands, PrintsControlsStateAndItems) {
    state.Plan.VirtualShiftMhz = 14900;
    // The text after # is ignored; .items prints one line per item with its blanks kept; an
    // unchecked box prints 0.
    ASSERT_TRUE(automation.runText("print TForm1.Edit23\nprint STATE.VirtualShiftMhz  # comment\n"
                                   "print TForm1.ComboBox7.items\nprint TForm1.CheckBox2\n"));
    // QTextStream buffers, so output holds the text only after flush().
    out.flush();
    EXPECT_EQ(output, "TForm1.Edit23=old\nSTATE.VirtualShiftMhz=14900\nTForm1.ComboBox7[0]=Custom \n"
                      "TForm1.ComboBox7[1]=Ku low\nTForm1.ComboBox7[2]=C  standard\nTForm1.CheckBox2=0\n");
}

TEST_F(ScriptCommands, ReportsTheFailingLineAndReason) {
    struct Case {
        const char* script;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"# nothing\nclick TForm1.Button99\n", 2, "no control Button99 in TForm1"},
        {"print TForm9.Edit1", 1, "unknown window TForm9"},
        {"\n\nchoose TForm1.ComboBox7 3", 3, "TForm1.ComboBox7 has no item 3"},
        {"print STATE.NoSuchThing", 1, "unknown state variable NoSuchThing"},
        {"frobnicate", 1, "unknown command frobnicate"},
        {"wait soon", 1, "wait takes milliseconds"},
    };
    for (const Case& c : cases) {
        // Each case runs on its own Automation, so errorLine() and error() belong to that script.
        Automation a(state, dialogs, out);
        a.addForm("TForm1", &form);
        EXPECT_FALSE(a.runText(c.script)) << c.script;
        EXPECT_EQ(a.errorLine(), c.line) << c.script;
        EXPECT_EQ(a.error().toStdString(), c.reason);
    }
}

TEST_F(ScriptCommands, QuotedArgumentsKeepTheirBlanksAndAnswersQueueForDialogs) {
    // Quotes are removed but their blanks are kept, and the trailing # comment is dropped.
    EXPECT_EQ(Automation::splitArguments(R"(file "/tmp/a b/c.rfs"  # x)"), QStringList({"file", "/tmp/a b/c.rfs"}));
    // Answers queue in order, and each dialog call takes the next one: yes for message, the quoted
    // path for saveFile, and cancel makes openFile return nullopt.
    ASSERT_TRUE(automation.runText("answer yes\nfile \"/tmp/x y.trs\"\nfile cancel\n"));
    EXPECT_EQ(dialogs.message(nullptr, "t", "q", Dialogs::Buttons::YesNo), Dialogs::Answer::Yes);
    EXPECT_EQ(dialogs.saveFile(nullptr, "s", "/tmp/s", "*"), std::optional<QString>("/tmp/x y.trs"));
    EXPECT_EQ(dialogs.openFile(nullptr, "o", "/tmp", "*"), std::nullopt);
    // "suggested" makes saveFile return the path it proposed.
    ASSERT_TRUE(automation.runText("file suggested\n"));
    EXPECT_EQ(dialogs.saveFile(nullptr, "s", "/tmp/proposed name.jpg", "*"),
              std::optional<QString>("/tmp/proposed name.jpg"));
    EXPECT_TRUE(dialogs.unanswered.isEmpty());
}

// Both sleeps only advance the clock from zero, so 1500 + 500 gives 2000.
TEST(ClockTest, VirtualClockAdvancesWithoutSleeping) {
    VirtualClock clock;
    clock.sleep(1500);
    clock.sleepWithMessages(500);
    EXPECT_EQ(clock.nowMs(), 2000);
    EXPECT_TRUE(clock.isVirtual());
}
