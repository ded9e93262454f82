// Script automation: runs a file of user actions against the windows (controls found by objectName),
// the way a user would do them. One command a line; '#' starts a comment; "..." may hold blanks.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

class QWidget;
class ScriptedDialogs;
struct SharedState;

class Automation {
public:
    // A `dump NAME args...` command: writes its lines to the output; returns an error text or empty.
    using DumpFn = std::function<QString(const QStringList& args, QTextStream& out)>;

    Automation(SharedState& state, ScriptedDialogs& dialogs, QTextStream& out);

    void addForm(const QString& name, QWidget* form);   // "TForm1", ...
    void addDump(const QString& name, DumpFn fn);
    // A command of an area (`marker`, `zoom`): its name, the fewest arguments and what carries it
    // out (the words, name first; returns an error text or empty).
    using CommandFn = std::function<QString(const QStringList& words)>;
    void addCommand(const QString& name, int minArguments, CommandFn fn);
    // Called by the `close` command (and at the end of a script by the caller).
    void setCloseAction(std::function<void()> fn) { close_ = std::move(fn); }

    // Runs every line; stops at the first command that cannot be carried out.
    // Returns true on success, else `errorLine()` and `error()` say where and why.
    bool runFile(const QString& path);
    bool runText(const QString& text);
    int errorLine() const { return errorLine_; }
    const QString& error() const { return error_; }
    bool closed() const { return closed_; }

    static QStringList splitArguments(const QString& line);

private:
    QString runCommand(const QStringList& words);   // empty = done, else the reason it failed
    // The script's commands (the table in runCommand); w[0] is the command's name.
    QString setCommand(const QStringList& w);
    QString clickCommand(const QStringList& w);
    QString chooseCommand(const QStringList& w);
    QString keyCommand(const QStringList& w);
    QString pointerCommand(const QStringList& w);
    QString menuCommand(const QStringList& w);
    QString answerCommand(const QStringList& w);
    QString fileCommand(const QStringList& w);
    QString waitCommand(const QStringList& w);
    QString printCommand(const QStringList& w);
    QString grabCommand(const QStringList& w);
    QString dumpCommand(const QStringList& w);
    QString closeCommand(const QStringList& w);
    QWidget* findControl(const QString& dotted, QString& error) const;
    QObject* findObject(const QString& dotted, QString& error) const;
    QString controlText(QObject* control) const;

    SharedState& state_;
    ScriptedDialogs& dialogs_;
    QTextStream& out_;
    QHash<QString, QWidget*> forms_;
    QHash<QString, DumpFn> dumps_;
    QHash<QString, std::pair<int, CommandFn>> commands_;
    std::function<void()> close_;
    int errorLine_ = 0;
    QString error_;
    bool closed_ = false;
};
