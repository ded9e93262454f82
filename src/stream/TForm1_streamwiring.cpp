// Connects the transport-stream controls of the main window to their handlers, and the `dump
// programmes` / `dump stream` commands of the automation.
#include <QTextStream>

#include "app/SharedState.h"
#include "stream/ProgrammeList.h"
#include "stream/StreamRelay.h"
#include "ui/TForm1.h"

// Each lambda forwards a signal to the handler of the same control, and SpeedButton2 shares
// Button50's handler, so both end DVB Inspector. Call this only once: Qt keeps every connection it
// is given, so a second call would make each click or timeout run its handler twice.
void TForm1::connectStreamHandlers() {
    connect(Button55, &QPushButton::clicked, this, [this] { Button55Click(); });
    connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(Timer5, &QTimer::timeout, this, [this] { Timer5Timer(); });
    connect(Timer6, &QTimer::timeout, this, [this] { Timer6Timer(); });
    connect(Button56, &QPushButton::clicked, this, [this] { Button56Click(); });
    connect(Button59, &QPushButton::clicked, this, [this] { Button59Click(); });
    connect(Button51, &QPushButton::clicked, this, [this] { Button51Click(); });
    // QComboBox::activated fires only when the user picks an item, not when code changes the
    // current index.
    connect(ComboBox6, &QComboBox::activated, this, [this] { ComboBox6Click(); });
    connect(Button57, &QPushButton::clicked, this, [this] { Button57Click(); });
    connect(Button53, &QPushButton::clicked, this, [this] { Button53Click(); });
    connect(Button54, &QPushButton::clicked, this, [this] { Button54Click(); });
    connect(Button43, &QPushButton::clicked, this, [this] { Button43Click(); });
    connect(Button52, &QPushButton::clicked, this, [this] { Button52Click(); });
    connect(Button58, &QPushButton::clicked, this, [this] { Button58Click(); });
    connect(Button64, &QPushButton::clicked, this, [this] { Button64Click(); });
    connect(Button46, &QPushButton::clicked, this, [this] { Button46Click(); });
    connect(Button41, &QPushButton::clicked, this, [this] { Button41Click(); });
    connect(Button44, &QPushButton::clicked, this, [this] { Button44Click(); });
    connect(Button47, &QPushButton::clicked, this, [this] { Button47Click(); });
    connect(Button39, &QPushButton::clicked, this, [this] { Button39Click(); });
    connect(Button65, &QPushButton::clicked, this, [this] { Button65Click(); });
    connect(Button50, &QPushButton::clicked, this, [this] { Button50Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { Button50Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button61, &QPushButton::clicked, this, [this] { Button61Click(); });
    connect(Button42, &QPushButton::clicked, this, [this] { Button42Click(); });
}

// Writes one "PROGRAMME <row> <number> <name>" line for each box item, with rows counted from 1;
// the argument list is not used.
QString TForm1::dumpProgrammes(const QStringList&, QTextStream& out) {
    for (int i = 0; i < ComboBox6->count(); ++i) {
        const QString item = ComboBox6->itemText(i);
        const int number = programmeNumberOfItem(item);
        // The full name from the memo line (the box item cuts it to 15 characters).
        QString name = programmeTitleOfItem(item).trimmed();
        // Memo line i is taken to belong to box item i. Items beyond the memo's last line keep the
        // shortened name from the box.
        const QStringList memo = Memo1->toPlainText().split(QLatin1Char('\n'));
        if (i < memo.size()) {
            // The prefix is the first two fields joined by three spaces, plus one more separator,
            // and the name is everything after it. Example: "1   101   Some Channel HD" gives the
            // prefix "1   101   " (10 characters) and the name "Some Channel HD". A line with
            // fewer than two separators yields a prefix at least as long as the line, so the name
            // comes out empty.
            const QString prefix = memo[i].section(QStringLiteral("   "), 0, 1) + QStringLiteral("   ");
            name = memo[i].mid(prefix.size()).trimmed();
        }
        out << "PROGRAMME " << (i + 1) << ' ' << number << ' ' << name << '\n';
    }
    return QString();
}

QString TForm1::dumpStream(const QStringList&, QTextStream& out) {
    // A single line of relay counters; file_open and relay are written as 1 or 0.
    out << "STREAM bytes " << Relay.byteTotal() << " limit_kib " << RecordingLimitKib << " recorded "
        << Relay.recordedBytes() << " file_open " << (Relay.recording() ? 1 : 0) << " relay "
        << (Relay.socketOpen() ? 1 : 0) << " datagrams " << Relay.datagramsSent() << '\n';
    return QString();
}
