// The satellite's transponder tables in the main window: the position file behind the satellite
// code, "Open list" with the table reader, and the transponder list.
//
// Controls and handlers:
//   Edit1      satellite code          -> Edit1Change     loads Positions/<code>.INI
//   Button5    "Open list"             -> Button5Click    a transponder table chosen in a dialog
//   ComboBox4  transponder list        -> ComboBox4Click  the row's frequency, polarization, rate
#pragma once

#include <QObject>
#include <QString>

class FrequencyPlanController;
class TForm1;
struct SharedState;

class TablesController : public QObject {
    Q_OBJECT
public:
    // Connects the three controls (once, here). `plan`: the frequency plan's area, whose polarization
    // boxes follow a transponder row.
    TablesController(TForm1& form, SharedState& state, FrequencyPlanController& plan);

    void Edit1Change();
    void Button5Click();
    void ComboBox4Click(int row);
    // The transponder-table reader: a table file's satellite and rows into the controls.
    void ReadIniFile(const QString& fileName);

private:
    TForm1& f_;
    SharedState& s_;
    FrequencyPlanController& plan_;
    int positionRedirects_ = 0;    // Edit1Change: position files followed to another code (at most one)
    QString positionChainNote_;    // Edit1Change: the code a followed file named and that was not followed
};
