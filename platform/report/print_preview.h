#pragma once
// The print preview: a QPrintPreviewDialog over the document's pages, from which the clerk
// prints or exports (its toolbar gains one button per registered exporter).

#include "platform/report/document.h"
#include "platform/report/exporter.h"

class QWidget;

namespace kp::report {

enum class WindowState { Normal, Minimized, Maximized };

// Shows the preview modally in the given window state; returns when the clerk closes it.
// An export proposes export_name (a path without extension; empty: the document's title)
// with the exporter's extension; one that fails is told in a message box of the preview.
void Show_Print_Preview(const Document& doc, WindowState state,
                        const ExporterRegistry& exporters, const QString& export_name = {},
                        QWidget* parent = nullptr);

// The file an export of the preview proposes: export_name (else the title) and the format.
QString Proposed_Export_Path(const QString& export_name, const QString& title,
                             const QString& format);

}  // namespace kp::report
