/*
 * Provides two implementations of the dialog interface and a process-wide switch between them.
 * QtDialogs shows real Qt dialogs and turns an empty path or an invalid colour into no answer.
 * ScriptedDialogs answers from queues filled beforehand, one entry per call, and records what was
 * shown, suggested and saved, and which calls found no answer. appDialogs returns the current
 * implementation.
 */
#include "platform/Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

Dialogs::Answer QtDialogs::message(QWidget* parent, const QString& title, const QString& text, Buttons buttons) {
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    }
    // Only a plain Ok box gets the information icon; every other button set is shown as a
    // question.
    const auto icon = buttons == Buttons::Ok ? QMessageBox::Information : QMessageBox::Question;
    QMessageBox box(icon, title, text, set, parent);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    // Any other result, including closing the box, counts as Cancel.
    default: return Answer::Cancel;
    }
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const QString& title, const QString& dir,
                                           const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(parent, title, dir, filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
                                           const QString& filter) {
    const QString path = QFileDialog::getSaveFileName(parent, title, suggestedPath, filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QColor> QtDialogs::color(QWidget* parent, const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid()) return std::nullopt;
    return c;
}

Dialogs::Answer ScriptedDialogs::message(QWidget*, const QString& title, const QString& text, Buttons buttons) {
    shown << (title + ": " + text);
    // With nothing queued, the call is logged and a fallback is returned: Ok for an Ok box, Cancel
    // for OkCancel, and No for the Yes/No kinds. A queued answer is returned as given, whatever
    // buttons were asked for.
    if (answers_.empty()) {
        unanswered << ("message: " + text);
        return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No);
    }
    const Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::openFile(QWidget*, const QString& title, const QString&, const QString&) {
    if (files_.empty()) {
        unanswered << ("open: " + title);
        return std::nullopt;
    }
    const QString f = files_.front();
    files_.pop_front();
    // A queued null string stands for a cancelled dialog and still uses up its entry.
    if (f.isNull()) return std::nullopt;
    return f;
}

std::optional<QString> ScriptedDialogs::saveFile(QWidget*, const QString& title, const QString& suggestedPath,
                                                 const QString&) {
    // The suggested path is recorded before checking the queue, so it is kept even when no answer
    // follows.
    suggested << suggestedPath;
    if (files_.empty()) {
        unanswered << ("save: " + title);
        return std::nullopt;
    }
    const QString f = files_.front();
    files_.pop_front();
    if (f.isNull()) return std::nullopt;
    // The kSuggestedPath entry accepts the suggested path, and saved records the path actually
    // returned.
    saved << (f == kSuggestedPath ? suggestedPath : f);
    return saved.last();
}

std::optional<QColor> ScriptedDialogs::color(QWidget*, const QColor&) {
    if (colors_.empty()) {
        unanswered << "color";
        return std::nullopt;
    }
    const QColor c = colors_.front();
    colors_.pop_front();
    // A queued invalid colour stands for a cancelled colour dialog.
    if (!c.isValid()) return std::nullopt;
    return c;
}

namespace {
QtDialogs defaultDialogs;
Dialogs* currentDialogs = &defaultDialogs;
}  // namespace

Dialogs& appDialogs() { return *currentDialogs; }
// Passing null restores the Qt dialogs.
void setAppDialogs(Dialogs* dialogs) { currentDialogs = dialogs ? dialogs : &defaultDialogs; }
