/*
 * tick() counts ticks of unchanged new content; saved() and failed() reset that count.
 */
#include "config/SettingsAutosave.h"

void SettingsAutosave::saved(const QByteArray& content) {
    saved_ = content;
    pending_ = content;
    failed_.clear();
    stableTicks_ = 0;
}

bool SettingsAutosave::tick(const QByteArray& content) {
    if (content == saved_ || content == failed_) {
        pending_ = content;
        stableTicks_ = 0;
        return false;
    }
    if (content != pending_) {  // still changing: wait for it to settle
        pending_ = content;
        stableTicks_ = 0;
        return false;
    }
    // With settleTicks_ 2, new content returns true on its third tick, because the first tick only
    // makes it pending.
    return ++stableTicks_ >= settleTicks_;
}

void SettingsAutosave::failed(const QByteArray& content) {
    failed_ = content;
    stableTicks_ = 0;
}
