#pragma once
// The print preview: a QPrintPreviewDialog over the document's pages, from which the clerk
// prints or exports (its toolbar gains one button per registered exporter).

#include "platform/report/document.h"
#include "platform/report/exporter.h"

class QWidget;

namespace kp::report {

enum class WindowState { Normal, Minimized, Maximized };

// Shows the preview modally in the given window state; returns when the clerk closes it.
// An export that fails is told to the clerk in a message box of the preview.
void Show_Print_Preview(const Document& doc, WindowState state,
                        const ExporterRegistry& exporters, QWidget* parent = nullptr);

}  // namespace kp::report
