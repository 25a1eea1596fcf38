#pragma once
// The form fonts: for each CJK face the forms name, a font derived from it at build time
// (platform/report/fonts) that draws the characters sharing one glyph in the face (大 and
// the radical ⼤, ～ and 〜, the ideographic space and the em space, ...) each with a glyph of
// its own. Qt's PDF writer names a glyph by the lowest code point that maps to it, so without
// them the text of a PDF says ⼤ where the page shows 大. They are built into the library.

#include <QStringList>

namespace kp::report {

// Adds the form fonts to the application's font database unless they are there already.
// Needs a QGuiApplication.
void Register_Form_Fonts();

// The families with each form font placed right before the face it is derived from, so the
// face draws every other character.
QStringList With_Form_Fonts(const QStringList& families);

}  // namespace kp::report
