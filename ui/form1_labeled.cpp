#include "form1.h"

// The labeled mixture calculation, started by cmdCalcUnlabeled.
void Form1::CalculateLabeled() {}
