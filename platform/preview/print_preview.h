#pragma once
// The print preview: the document's pages in a window of their own, laid out and painted only
// as they come into sight, with zoom, page navigation, printing and one export button per
// registered exporter. Printing and exporting page through the document one page at a time.

#include "platform/report/document.h"
#include "platform/report/exporter.h"
#include "platform/report/preview_request.h"

class QPrinter;

namespace kp::report {

// Shows the preview modally in the request's window state; returns when the clerk closes it.
// An export proposes export_name (a path without extension; empty: the document's title)
// with the exporter's extension; one that fails is told in a message box of the preview.
// With `record_files`, "匯出個別 PDF" writes one PDF per student into a folder the clerk
// picks (proposed: export_name's folder). The engine's preview: Set_Preview takes it.
void Show_Print_Preview(const PreviewRequest& request);

// The file an export of the preview proposes: export_name (else the title) and the format.
QString Proposed_Export_Path(const QString& export_name, const QString& title,
                             const QString& format);

// Paints the pages of the document on the printer (its page ranges, when it has any), one
// page at a time; `progress` may be empty. False when the printer could not start or was
// aborted.
bool Print_Document(QPrinter& printer, const Document& doc, const PageProgress& progress);

}  // namespace kp::report
