#pragma once

#include "core/run/rowtools.h"

class BatchRunSettings;
struct AppServices;

// The real tools of a row: the resolver and transcoder the tool lookup finds now (the resolver
// with the cookies the settings name now), HTTP through the program's network access, and
// TagLib.
class InstalledRowTools final : public RowToolFactory {
public:
    InstalledRowTools(AppServices& services, const BatchRunSettings& settings);

    // How long a download may hear nothing before it fails (30 s), shortened by tests.
    void setStallTimeout(int milliseconds) { m_stallTimeout = milliseconds; }

    std::unique_ptr<PageResolver> makeResolver(const QString& workingFolder) override;
    std::unique_ptr<MediaFetcher> makeMediaFetcher() override;
    std::unique_ptr<MediaTranscoder> makeTranscoder(const QString& logPath) override;
    std::unique_ptr<CoverFetcher> makeCoverFetcher() override;
    std::unique_ptr<FileTagger> makeTagger() override;

private:
    AppServices& m_services;
    const BatchRunSettings& m_settings;
    int m_stallTimeout = 30000;
};
