// The exporter registry.

#include "platform/report/exporter.h"

#include "platform/report/pdf_exporter.h"

namespace kp::report {

void ExporterRegistry::Register(std::unique_ptr<PageExporter> exporter) {
    exporters_.push_back(std::move(exporter));
}

// With two exporters of one format the one registered first wins, though Formats lists both. The
// pointer belongs to the registry and stays valid as later exporters are added, since only the
// unique_ptrs move.
const PageExporter* ExporterRegistry::Find(const QString& format) const {
    for (const auto& e : exporters_) {
        if (e->Format().compare(format, Qt::CaseInsensitive) == 0) return e.get();
    }
    return nullptr;
}

QStringList ExporterRegistry::Formats() const {
    QStringList formats;
    for (const auto& e : exporters_) formats << e->Format();
    return formats;
}

void Register_Standard_Exporters(ExporterRegistry& registry) {
    registry.Register(std::make_unique<PdfExporter>());
}

}  // namespace kp::report
