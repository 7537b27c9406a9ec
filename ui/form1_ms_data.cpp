#include "form1.h"

#include "ms_data.h"
#include "text_box.h"

#include <QPlainTextEdit>

#include <utility>

void Form1::CalculateFromMsData()
{
    // "please enter values!" comes as a CalculationError before anything changes.
    MsDataResult result = CalculateFromMsDataTexts(BoxText(*txtMSdataNative), BoxText(*txtMSdataLabeled), MsRowCount,
                                                   decimalSeparator());
    MsMatrix = std::move(result.matrix);
    SetBoxText(*txtMSdataResult, result.report);
}
