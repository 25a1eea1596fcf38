#pragma once
// Where exports go: the folder "C:\QOV_wk" (under the folder that stands for drive C, see
// Drive_C), made when missing, else drive C itself. KP64480 saves its workbook there and
// KP63370 proposes it for the PDF of a print run.

#include <QString>

namespace kp {

// True when the folder exists afterwards: it exists, or its parent can be ensured and the
// folder made in it. One trailing "/" (or "\") is dropped first; an empty path gives false,
// and so does any error of the file system.
bool Ensure_Folder(const QString& path);

// Drive_C() + "QOV_wk" when Ensure_Folder makes it available, else Drive_C() itself; without
// a trailing separator.
QString Export_Folder();

}  // namespace kp
