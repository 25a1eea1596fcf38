#pragma once
// What the engine hands to the window that shows a run's pages. The preview itself is a
// window (platform/preview); the engine knows only this request, so that programs without
// windows link no widgets.

#include "platform/report/document.h"
#include "platform/report/exporter.h"
#include "platform/report/record_files.h"

#include <QString>

#include <functional>

namespace kp::report {

enum class WindowState { Normal, Minimized, Maximized };

struct PreviewRequest {
    const Document& doc;
    WindowState state = WindowState::Normal;
    const ExporterRegistry& exporters;
    // What an export proposes: a path without extension; empty: the document's title.
    QString export_name;
    // How "匯出個別 PDF" splits the document; none: the form does not split.
    const RecordFilesPlan* record_files = nullptr;
};

// Shows the pages and returns when the clerk has closed them.
using ShowPreview = std::function<void(const PreviewRequest&)>;

}  // namespace kp::report
