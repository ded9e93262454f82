// Message and file dialogs: real Qt dialogs, or answers given in advance by a script or a test.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

class QWidget;

class Dialogs {
public:
    enum class Answer { Yes, No, Ok, Cancel };
    enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
    enum class Kind { Message, File, Color };

    virtual ~Dialogs() = default;
    virtual Answer message(QWidget* parent, const QString& title, const QString& text, Buttons buttons) = 0;
    // Empty optional: the user cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& dir,
                                            const QString& filter) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
                                            const QString& filter) = 0;
    virtual std::optional<QColor> color(QWidget* parent, const QColor& initial) = 0;
};

class QtDialogs final : public Dialogs {
public:
    Answer message(QWidget* parent, const QString& title, const QString& text, Buttons buttons) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& dir,
                                    const QString& filter) override;
    std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
                                    const QString& filter) override;
    std::optional<QColor> color(QWidget* parent, const QColor& initial) override;
};

// Answers queued in advance (script commands `answer` and `file`, or a test). A dialog that finds
// no queued answer of its kind gets the cautious one (No / Cancel) and is recorded in `unanswered`.
class ScriptedDialogs final : public Dialogs {
public:
    void queueAnswer(Answer answer) { answers_.push_back(answer); }
    // A null path answers Cancel; kSuggestedPath accepts the path the dialog proposes.
    void queueFile(const QString& path) { files_.push_back(path); }
    static inline const QString kSuggestedPath = QStringLiteral("\x01suggested");
    // An invalid colour answers Cancel.
    void queueColor(const QColor& color) { colors_.push_back(color); }

    Answer message(QWidget* parent, const QString& title, const QString& text, Buttons buttons) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& dir,
                                    const QString& filter) override;
    std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
                                    const QString& filter) override;
    std::optional<QColor> color(QWidget* parent, const QColor& initial) override;

    QStringList shown;        // "title: text" of every message shown, for tests and scripts
    QStringList unanswered;   // dialogs that found no queued answer
    QStringList suggested;    // suggested paths of save dialogs, in order
    QStringList saved;        // paths that save dialogs returned, in order

private:
    std::deque<Answer> answers_;
    std::deque<QString> files_;
    std::deque<QColor> colors_;
};

Dialogs& appDialogs();
void setAppDialogs(Dialogs* dialogs);
