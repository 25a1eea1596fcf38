#pragma once
// Writing a document's pages to a file, one exporter per file format, found by the name of
// its format. Exporters are registered explicitly by whoever builds the registry (the engine
// registers the standard ones), never by static initialisers.

#include "platform/core/expected.h"
#include "platform/report/document.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kp::report {

// Told as pages are done: how many, and the document's page count.
using PageProgress = std::function<void(int done, int total)>;

class PageExporter {
public:
    virtual ~PageExporter() = default;
    // Short lower-case name of the format ("pdf"), also the file-name extension.
    virtual QString Format() const = 0;
    // The description shown in a file dialog, e.g. "PDF 檔 (*.pdf)".
    virtual QString Filter() const = 0;
    // Writes every page of the document to the file, laying out and painting one page at a
    // time; fails with a message naming the file. `progress` may be empty.
    virtual Status Export(const Document& doc, const QString& path,
                          const PageProgress& progress) const = 0;
};

class ExporterRegistry {
public:
    void Register(std::unique_ptr<PageExporter> exporter);
    // The exporter of a format (without regard to case), or nullptr.
    const PageExporter* Find(const QString& format) const;
    QStringList Formats() const;

private:
    std::vector<std::unique_ptr<PageExporter>> exporters_;
};

// Registers the exporters this engine ships: PDF.
void Register_Standard_Exporters(ExporterRegistry& registry);

}  // namespace kp::report
