#include "engine.h"
#include "form1.h"
#include "modal_user_prompts.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    Engine engine(DefaultIsotopeTablePath());
    ModalUserPrompts prompts;
    Form1 window(engine, prompts);
    window.show();
    return QApplication::exec();
}
