/*
 * Runs automation scripts line by line. Each line is split into words, then dispatched by its
 * first word, first to the built-in command table and then to commands registered by other areas.
 * Most commands look up a "FORM.CONTROL" name among the forms added with addForm and drive that
 * control with synthetic mouse and key events or with the same calls a user's action would cause.
 * Each command returns an empty string on success or an error text. runText stops at the first
 * error, or after `close`, and records the 1-based line and the reason. Forms, dumps and commands
 * must be registered before a script runs, because lookups read the hashes when each line
 * executes.
 */
#include "app/Automation.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>

#include "app/SharedState.h"
#include "app/StateFields.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

// Whatever s holds, out is assigned (0 when parsing fails). The result tells whether the whole
// string was an integer.
bool toInt(const QString& s, int& out) {
    bool ok = false;
    out = s.toInt(&ok);
    return ok;
}

// Radio buttons of a radio group, in creation order.
QList<QRadioButton*> groupButtons(QWidget* group) {
    // Only direct children count, so a radio button placed inside a nested child widget is not
    // part of the group's index.
    return group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// Press and double-click events carry the button in both the button and held-buttons fields. A
// release reports no button held. A move reports no button at all. The global position is mapped
// from the widget-local point.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    const Qt::MouseButtons buttons = (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove)
                                         ? Qt::NoButton
                                         : Qt::MouseButtons(button);
    QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                      Qt::NoModifier);
    // sendEvent delivers the event synchronously, so the widget has handled it before this
    // returns.
    QApplication::sendEvent(w, &event);
}

void userClick(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(w, QEvent::MouseButtonPress, at, button);
    sendMouse(w, QEvent::MouseButtonRelease, at, button);
}

// Key names of the `key` command.
bool keyFromName(const QString& name, int& key, QString& text) {
    // Named keys come from the table. Any other one-character name is typed as itself: a letter
    // maps to Qt::Key_A plus its uppercase offset (for "q": Key_A + 16 = Key_Q, text "q"), and
    // other characters use their code, which for ASCII digits and punctuation equals Qt's key
    // code.
    static const QHash<QString, std::pair<int, QString>> named = {
        {"Return", {Qt::Key_Return, "\r"}}, {"Enter", {Qt::Key_Return, "\r"}},
        {"Backspace", {Qt::Key_Backspace, "\b"}}, {"Escape", {Qt::Key_Escape, "\x1b"}},
        {"Tab", {Qt::Key_Tab, "\t"}}, {"Delete", {Qt::Key_Delete, ""}},
        {"Left", {Qt::Key_Left, ""}}, {"Right", {Qt::Key_Right, ""}},
        {"Up", {Qt::Key_Up, ""}}, {"Down", {Qt::Key_Down, ""}},
        {"Space", {Qt::Key_Space, " "}}, {"Minus", {Qt::Key_Minus, "-"}}, {"Period", {Qt::Key_Period, "."}},
    };
    const auto it = named.constFind(name);
    if (it != named.constEnd()) {
        key = it->first;
        text = it->second;
        return true;
    }
    // A longer name that is not in the table is rejected, so "F1" gives "unknown key F1".
    if (name.size() == 1) {
        const QChar c = name[0];
        text = name;
        key = c.isLetter() ? (Qt::Key_A + (c.toUpper().unicode() - 'A')) : c.unicode();
        return true;
    }
    return false;
}

void sendKey(QWidget* w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Only ASCII letters are folded to Key_A..Key_Z; every other character is sent with its own code.
int charKey(QChar c) {
    if (c.isLetter() && c.unicode() < 128) return Qt::Key_A + (c.toUpper().unicode() - 'A');
    return c.unicode();
}

}  // namespace

// The "saved" dump takes no arguments. An empty return means the dump succeeded.
Automation::Automation(SharedState& state, ScriptedDialogs& dialogs, QTextStream& out)
    : state_(state), dialogs_(dialogs), out_(out) {
    // The files that save dialogs were answered with so far.
    addDump("saved", [this](const QStringList&, QTextStream& o) {
        for (const QString& path : dialogs_.saved) o << "SAVED " << path << '\n';
        return QString();
    });
}

void Automation::addForm(const QString& name, QWidget* form) { forms_.insert(name, form); }
void Automation::addDump(const QString& name, DumpFn fn) { dumps_.insert(name, std::move(fn)); }
// insert replaces an earlier command of the same name. Because runCommand searches the built-in
// table first, a command registered under a built-in name is never reached.
void Automation::addCommand(const QString& name, int minArguments, CommandFn fn) {
    commands_.insert(name, {minArguments, std::move(fn)});
}

// '#' starts a comment only between words, so a#b stays one word. A quote opens or continues a
// word: `set X "a b" # note` gives [set, X, a b], ab"c d" gives "abc d", and "" gives one empty
// word. An unclosed quote takes the rest of the line.
QStringList Automation::splitArguments(const QString& line) {
    QStringList words;
    QString current;
    bool quoted = false, inWord = false;
    for (const QChar c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else current += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c.isSpace()) {
            if (inWord) words << current;
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) words << current;
    return words;
}

bool Automation::runFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorLine_ = 0;
        error_ = "cannot open script " + path + ": " + file.errorString();
        return false;
    }
    return runText(QString::fromUtf8(file.readAll()));
}

// Lines are trimmed, which also drops a trailing '\r' from CRLF files. Blank and comment-only
// lines are skipped. The loop ends as soon as `close` sets closed_. Output is flushed after every
// command, so printed lines appear before any failure message.
bool Automation::runText(const QString& text) {
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size() && !closed_; ++i) {
        const QStringList words = splitArguments(lines[i].trimmed());
        if (words.isEmpty()) continue;
        const QString failure = runCommand(words);
        out_.flush();
        if (!failure.isEmpty()) {
            errorLine_ = i + 1;
            error_ = failure;
            return false;
        }
    }
    return true;
}

// The form name runs up to the first dot, and the rest, which may hold further dots, is an
// objectName searched recursively among the form's descendants. "Edit1" (no dot) and ".Edit1" both
// fail the format check.
QObject* Automation::findObject(const QString& dotted, QString& error) const {
    const int dot = dotted.indexOf('.');
    if (dot <= 0) {
        error = "expected FORM.CONTROL, got " + dotted;
        return nullptr;
    }
    QWidget* form = forms_.value(dotted.left(dot));
    if (!form) {
        error = "unknown window " + dotted.left(dot);
        return nullptr;
    }
    const QString name = dotted.mid(dot + 1);
    if (QObject* o = form->findChild<QObject*>(name)) return o;
    error = "no control " + name + " in " + dotted.left(dot);
    return nullptr;
}

QWidget* Automation::findControl(const QString& dotted, QString& error) const {
    QObject* o = findObject(dotted, error);
    if (!o) return nullptr;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) error = dotted + " is not a control";
    return w;
}

// The casts go from the most specific type to the least, so the order matters. QSpinBox gives its
// value while other spin boxes give their shown text. Check and radio buttons give 1/0 before the
// generic button text. A group box holding radio buttons gives the checked index, or -1 when none
// is checked.
QString Automation::controlText(QObject* o) const {
    if (auto* e = qobject_cast<QLineEdit*>(o)) return e->text();
    if (auto* s = qobject_cast<QSpinBox*>(o)) return QString::number(s->value());
    if (auto* s = qobject_cast<QAbstractSpinBox*>(o)) return s->text();
    if (auto* s = qobject_cast<QAbstractSlider*>(o)) return QString::number(s->value());
    if (auto* c = qobject_cast<QCheckBox*>(o)) return c->isChecked() ? "1" : "0";
    if (auto* r = qobject_cast<QRadioButton*>(o)) return r->isChecked() ? "1" : "0";
    if (auto* c = qobject_cast<QComboBox*>(o)) return c->currentText();
    if (auto* l = qobject_cast<QListWidget*>(o)) return QString::number(l->currentRow());
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(o)) return m->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(o)) return t->toPlainText();
    if (auto* g = qobject_cast<QGroupBox*>(o)) {
        const auto buttons = groupButtons(g);
        if (!buttons.isEmpty()) {   // a radio group: its item index
            for (int i = 0; i < buttons.size(); ++i)
                if (buttons[i]->isChecked()) return QString::number(i);
            return "-1";
        }
        return g->title();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    if (auto* w = qobject_cast<QWidget*>(o)) return w->isWindow() ? w->windowTitle() : QString();
    return QString();
}

// The script's commands: a name, the fewest arguments it takes and the function that carries it out.
// A command given fewer arguments is not run ("set needs 2 argument(s)").
namespace {
// run points to a member function, called on the Automation instance that runCommand runs on.
struct ScriptCommand {
    const char* name;
    int minArguments;
    QString (Automation::*run)(const QStringList& words);
};
}  // namespace

// The value is the remaining words joined by single spaces, so unquoted runs of blanks collapse to
// one. The control must be found before the disabled check can name it.
QString Automation::setCommand(const QStringList& w) {
    QString error;
    QWidget* c = findControl(w[1], error);
    if (!c) return error;
    const QString value = w.mid(2).join(' ');
    if (!c->isEnabled()) return w[1] + " is disabled";
    if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        // A user selects the text and types the value key by key.
        edit->setFocus();
        edit->selectAll();
        // An empty value sends one Backspace to erase the selected text.
        if (value.isEmpty()) sendKey(edit, Qt::Key_Backspace, "\b");
        for (const QChar ch : value) sendKey(edit, charKey(ch), QString(ch));
        // ...and moves on to the next control, which ends the entry (edits that check what was typed
        // do so then).
        Q_EMIT edit->editingFinished();
        return {};
    }
    // Spin boxes and sliders take the number through setValue, which keeps it within the control's
    // range.
    int n = 0;
    if (auto* spin = qobject_cast<QSpinBox*>(c)) {
        if (!toInt(value, n)) return "not a number: " + value;
        spin->setValue(n);
        return {};
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(c)) {
        if (!toInt(value, n)) return "not a number: " + value;
        slider->setValue(n);
        return {};
    }
    if (auto* check = qobject_cast<QCheckBox*>(c)) {
        if (!toInt(value, n) || (n != 0 && n != 1)) return "check box takes 0 or 1";
        // The box is clicked only when its state differs, so clicked and toggled fire exactly as
        // they would for a user.
        if (check->isChecked() != (n == 1)) check->click();
        return {};
    }
    if (auto* radio = qobject_cast<QRadioButton*>(c)) {
        // A radio button can only be turned on. Turning one off happens by choosing another button
        // of its group.
        if (value != "1") return "radio button takes 1";
        if (!radio->isChecked()) radio->click();
        return {};
    }
    return "cannot set " + w[1];
}

// A QAction is triggered directly. A widget must be enabled. Buttons use click(), and any other
// widget gets a synthetic left press and release at its centre.
QString Automation::clickCommand(const QStringList& w) {
    QString error;
    QObject* o = findObject(w[1], error);
    if (!o) return error;
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->trigger();
        return {};
    }
    auto* c = qobject_cast<QWidget*>(o);
    if (!c) return w[1] + " cannot be clicked";
    if (!c->isEnabled()) return w[1] + " is disabled";
    if (auto* b = qobject_cast<QAbstractButton*>(c)) b->click();
    else userClick(c, c->rect().center());
    return {};
}

// The index is parsed before the disabled check. The bounds checks turn an out-of-range index into
// "X has no item N" rather than an invalid selection.
QString Automation::chooseCommand(const QStringList& w) {
    QString error;
    QWidget* c = findControl(w[1], error);
    if (!c) return error;
    int index = 0;
    if (!toInt(w[2], index)) return "not an index: " + w[2];
    if (!c->isEnabled()) return w[1] + " is disabled";
    if (auto* combo = qobject_cast<QComboBox*>(c)) {
        if (index < 0 || index >= combo->count()) return QString("%1 has no item %2").arg(w[1]).arg(index);
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt reserves for user choices. Invoking it
        // here runs the handlers a user's choice would run.
        QMetaObject::invokeMethod(combo, "activated", Qt::DirectConnection, Q_ARG(int, index));
        return {};
    }
    if (auto* list = qobject_cast<QListWidget*>(c)) {
        if (index < 0 || index >= list->count()) return QString("%1 has no item %2").arg(w[1]).arg(index);
        list->setCurrentRow(index);
        QMetaObject::invokeMethod(list, "itemClicked", Qt::DirectConnection,
                                  Q_ARG(QListWidgetItem*, list->item(index)));
        return {};
    }
    // Otherwise the control is treated as a radio group, with the index counting its direct-child
    // buttons.
    const auto buttons = groupButtons(c);
    if (!buttons.isEmpty()) {
        if (index < 0 || index >= buttons.size()) return QString("%1 has no item %2").arg(w[1]).arg(index);
        buttons[index]->click();
        return {};
    }
    return "cannot choose in " + w[1];
}

QString Automation::keyCommand(const QStringList& w) {
    QString error;
    QWidget* c = findControl(w[1], error);
    if (!c) return error;
    int key = 0;
    QString text;
    if (!keyFromName(w[2], key, text)) return "unknown key " + w[2];
    // Focus is set first so handlers that depend on focus see the control as current.
    c->setFocus();
    sendKey(c, key, text);
    return {};
}

// One function serves move, dblclick and rclick, and w[0] picks the action. Coordinates are
// widget-local.
QString Automation::pointerCommand(const QStringList& w) {
    QString error;
    QWidget* c = findControl(w[1], error);
    if (!c) return error;
    int x = 0, y = 0;
    if (!toInt(w[2], x) || !toInt(w[3], y)) return "bad coordinates";
    const QPoint at(x, y);
    if (w[0] == "move") {
        sendMouse(c, QEvent::MouseMove, at, Qt::NoButton);
    } else if (w[0] == "rclick") {
        userClick(c, at, Qt::RightButton);
    } else {
        // A double-click is sent as press, release, double-click, release, the order in which Qt
        // delivers a real one.
        userClick(c, at);
        sendMouse(c, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        sendMouse(c, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    return {};
}

QString Automation::menuCommand(const QStringList& w) {
    QString error;
    QObject* o = findObject(w[1], error);
    if (!o) return error;
    auto* a = qobject_cast<QAction*>(o);
    if (!a) return w[1] + " is not a menu item";
    if (!a->isEnabled()) return w[1] + " is disabled";
    a->trigger();
    return {};
}

QString Automation::answerCommand(const QStringList& w) {
    static const QHash<QString, Dialogs::Answer> answers = {{"yes", Dialogs::Answer::Yes},
                                                            {"no", Dialogs::Answer::No},
                                                            {"ok", Dialogs::Answer::Ok},
                                                            {"cancel", Dialogs::Answer::Cancel}};
    // Answers are matched case-insensitively and queued for the next message dialog that asks.
    if (!answers.contains(w[1].toLower())) return "answer takes yes, no, ok or cancel";
    dialogs_.queueAnswer(answers.value(w[1].toLower()));
    return {};
}

QString Automation::fileCommand(const QStringList& w) {
    // "cancel" queues an empty path for the next file dialog. Any other words are joined into one
    // path.
    if (w[1] == "cancel") dialogs_.queueFile(QString());
    else if (w[1] == "suggested") dialogs_.queueFile(ScriptedDialogs::kSuggestedPath);
    else dialogs_.queueFile(w.mid(1).join(' '));
    return {};
}

QString Automation::waitCommand(const QStringList& w) {
    int ms = 0;
    // The table allows zero arguments, so the count and the sign are checked here: "wait" or "wait
    // -5" fails.
    if (w.size() < 2 || !toInt(w[1], ms) || ms < 0) return "wait takes milliseconds";
    // The wait passes on the application clock.
    appClock().sleepWithTicks(ms);
    return {};
}

QString Automation::printCommand(const QStringList& w) {
    QString error;
    // Three forms: STATE.name prints a shared-state field; FORM.CONTROL.items prints every entry
    // of a combo or list; anything else prints controlText. mid(6) skips "STATE.".
    if (w[1].startsWith("STATE.")) {
        const auto value = stateFieldText(state_, w[1].mid(6));
        if (!value) return "unknown state variable " + w[1].mid(6);
        out_ << w[1] << '=' << *value << '\n';
        return {};
    }
    if (w[1].endsWith(".items")) {
        // chopped(6) removes ".items": "TForm1.ComboBox4.items" prints TForm1.ComboBox4[0]=...,
        // [1]=..., and so on.
        const QString name = w[1].chopped(6);
        QWidget* c = findControl(name, error);
        if (!c) return error;
        QStringList items;
        if (auto* combo = qobject_cast<QComboBox*>(c))
            for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        else if (auto* list = qobject_cast<QListWidget*>(c))
            for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        else
            return name + " has no items";
        for (int i = 0; i < items.size(); ++i) out_ << name << '[' << i << "]=" << items[i] << '\n';
        return {};
    }
    QObject* o = findObject(w[1], error);
    if (!o) return error;
    out_ << w[1] << '=' << controlText(o) << '\n';
    return {};
}

QString Automation::grabCommand(const QStringList& w) {
    // Here w[1] is a bare form name, not FORM.CONTROL. The remaining words, joined, form the PNG
    // file's path.
    QWidget* form = forms_.value(w[1]);
    if (!form) return "unknown window " + w[1];
    const QString path = w.mid(2).join(' ');
    if (!form->grab().save(path, "PNG")) return "cannot save " + path;
    return {};
}

QString Automation::dumpCommand(const QStringList& w) {
    const auto it = dumps_.constFind(w[1]);
    if (it == dumps_.constEnd()) return "unknown dump " + w[1];
    // The dump gets only the words after its name, and its return value is the command's result.
    return (*it)(w.mid(2), out_);
}

QString Automation::closeCommand(const QStringList&) {
    // closed_ is set before the close action runs, so runText stops even if that action returns to
    // the script loop.
    closed_ = true;
    if (close_) close_();
    return {};
}

// argc excludes the command's name. "set TForm1.Edit1" has 1 argument, below 2, so it fails with
// "set needs 2 argument(s)". The same check applies to registered commands, which are searched
// only when no built-in name matches.
QString Automation::runCommand(const QStringList& w) {
    static const ScriptCommand kCommands[] = {
        {"set", 2, &Automation::setCommand},
        {"click", 1, &Automation::clickCommand},
        {"choose", 2, &Automation::chooseCommand},
        {"key", 2, &Automation::keyCommand},
        {"move", 3, &Automation::pointerCommand},
        {"dblclick", 3, &Automation::pointerCommand},
        {"rclick", 3, &Automation::pointerCommand},
        {"menu", 1, &Automation::menuCommand},
        {"answer", 1, &Automation::answerCommand},
        {"file", 1, &Automation::fileCommand},
        {"wait", 0, &Automation::waitCommand},
        {"print", 1, &Automation::printCommand},
        {"grab", 2, &Automation::grabCommand},
        {"dump", 1, &Automation::dumpCommand},
        {"close", 0, &Automation::closeCommand},
    };
    const QString& cmd = w[0];
    for (const ScriptCommand& command : kCommands) {
        if (cmd != QLatin1String(command.name)) continue;
        const int argc = int(w.size()) - 1;
        if (argc < command.minArguments) return QString("%1 needs %2 argument(s)").arg(cmd).arg(command.minArguments);
        return (this->*command.run)(w);
    }
    const auto added = commands_.constFind(cmd);
    if (added != commands_.constEnd()) {
        if (int(w.size()) - 1 < added->first) return QString("%1 needs %2 argument(s)").arg(cmd).arg(added->first);
        return added->second(w);
    }
    return "unknown command " + cmd;
}
