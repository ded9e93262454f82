// Outside analysers and players: which of them are installed (checked once at the deferred start-up).
#include <QFileInfo>

#include "ui/TForm1.h"

ParserToolPresence TForm1::checkOutsideTools(const std::array<QString, kParserToolCount>& paths) {
    ParserToolPresence present;
    present.fill(true);
    struct Tool {
        ParserTool tool;
        std::initializer_list<QWidget*> buttons;
    };
    // Checked in this order; VLC has two buttons.
    const Tool tools[] = {
        {ParserTool::ContentAnalyser4T2, {Button46}}, {ParserTool::Java, {Button52}},
        {ParserTool::TSRLite, {Button51}},            {ParserTool::TSR, {Button58}},
        {ParserTool::TrEdit, {Button64}},             {ParserTool::VLC, {Button41, Button57}},
        {ParserTool::MPCBE, {Button44}},
    };
    for (const Tool& t : tools) {
        if (QFileInfo(paths[int(t.tool)]).isFile()) continue;
        present[int(t.tool)] = false;
        for (QWidget* b : t.buttons) b->setEnabled(false);
    }
    // The players' buttons appear when a capture starts.
    Button41->hide();
    Button44->hide();
    const bool analyser = QFileInfo(paths[int(ParserTool::ContentAnalyser4T2)]).isFile();
    present[int(ParserTool::ContentAnalyser4T2)] = analyser;
    Button46->setEnabled(analyser);
    Button46->setVisible(analyser);
    return present;
}
