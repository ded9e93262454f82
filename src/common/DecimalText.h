// Number texts of the blind scan's lists and captions.
#pragma once

#include <QString>

#include "common/NumberText.h"

// The first `count` characters of `text` (the whole text when it is shorter).
inline QString firstChars(const QString& text, int count) { return text.left(count); }
