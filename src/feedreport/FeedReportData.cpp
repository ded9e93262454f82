/*
 * Formats the last run's figures as the text lines of the automation's dump, and hands out the IQ
 * workspace. The geometry table is built the first time it is asked for, so the feed report and
 * the HR walk share one table and one sample buffer.
 */
#include "feedreport/FeedReportData.h"

namespace {

// Up to ten significant digits in general format, without trailing zeros, so 6.50 prints as "6.5".
QString number(double v) { return QString::number(v, 'g', 10); }

QString family(const QString& name) { return name.trimmed(); }

}  // namespace

QStringList feedDumpLines(const FeedFigures& f) {
    QStringList out;
    const StepFigures& s = f.step;
    // An absent FER still yields a line, "FER=" with nothing after it, so every dump has the same
    // names in the same order.
    out << "MERr=" + number(s.MERr) << "MERa=" + number(s.MERa) << "N=" + QString::number(s.N)
        << "FER=" + (s.FER ? number(*s.FER) : QString()) << "ErrAm=" + number(s.ErrAm)
        << "ErrPh=" + number(s.ErrPh) << "Quality=" + QString::number(s.Quality) << "SNR=" + number(f.SNR)
        << "BER=" + number(f.BER) << "SNRa=" + number(f.SNRa) << "SNRr=" + number(f.SNRr)
        << "SNR1=" + number(f.SNR1) << "SNR2=" + number(f.SNR2) << "PeakHd=" + number(f.PeakHd)
        << "PeakHr=" + number(f.PeakHr) << "PeakHa=" + number(f.PeakHa) << "Presence=" + QString::number(f.Presence)
        << "Validity=" + QString::number(f.Validity) << "RequiredEsNo=" + number(double(f.RequiredEsNo))
        << "Margin=" + number(double(f.Margin)) << "Mode=" + f.Mode << "Label=" + f.Label;
    for (const ForecastLine& l : f.forecast)
        out << QString("FORECAST %1 %2 %3 %4 %5")
                   .arg(family(l.name))
                   .arg(l.percentOfTokens)
                   .arg(l.fec.trimmed().isEmpty() ? QString("?") : l.fec.trimmed())
                   .arg(l.percentInFamily)
                   .arg(QString::number(double(l.lm), 'f', 2));
    return out;
}

IqWorkspace FeedReportData::workspace() {
    // The table is built only while it has no entries. The returned pointers point at this
    // object's own members, so they are usable only while it lives.
    if (geometry.entries.empty()) geometry = buildIqGeometryTable();
    return IqWorkspace{&geometry, &samples};
}
