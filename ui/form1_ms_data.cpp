#include "form1.h"

// The calculation of the labeled species from MS data, started by cmdCalcfromData.
void Form1::CalculateFromMsData() {}
