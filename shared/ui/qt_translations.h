#pragma once
// Qt's own texts in Traditional Chinese: the buttons of message boxes, the file and print
// dialogs, the preview's tool tips. Both programs install them at start.

class QCoreApplication;

namespace kp::ui {

// Loads Qt's Traditional-Chinese translations (qtbase_zh_TW.qm) from a "translations" folder
// beside the program, else from Qt's own translations folder, and installs them in app;
// false when none is found (the texts stay English).
bool Install_Qt_Translations(QCoreApplication& app);

}  // namespace kp::ui
