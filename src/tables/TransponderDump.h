// The script command `dump transponders`: the rows of the transponder list (ComboBox4).
#pragma once

class Automation;
class QComboBox;

// Writes "transponders[i]=<row text>" for every row that is not empty (row 0 is the header).
void addTransponderDump(Automation& automation, const QComboBox* transponderList);
