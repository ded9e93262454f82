// When the settings file is written while the program runs: a short while after a change has
// settled, so that a program that dies (crash, kill, power cut) loses at most the last seconds of
// changes, and a slider being dragged or a text being typed is not written at every step.
// The program ticks this once a second with the file content its settings would give now.
#pragma once

#include <QByteArray>

class SettingsAutosave {
public:
    // `settleTicks`: how many ticks in a row the new content must stay the same before it is written.
    explicit SettingsAutosave(int settleTicks = 2) : settleTicks_(settleTicks) {}

    // The content the file holds now (read at start, or just written).
    void saved(const QByteArray& content);
    // One tick with the content the settings would give now; true when it is to be written now (then
    // call saved() or failed() with the outcome).
    bool tick(const QByteArray& content);
    // The write of `content` failed: it is not tried again until the content changes (the failure is
    // reported once, and a full disk is not hammered every few seconds).
    void failed(const QByteArray& content);
    // The content last saved.
    const QByteArray& savedContent() const { return saved_; }

private:
    int settleTicks_;
    QByteArray saved_, pending_, failed_;
    int stableTicks_ = 0;
};
