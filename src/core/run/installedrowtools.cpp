/*
 * Builds each row's tools on request, a new object per call, from the services' paths and network
 * access and the settings as they stand then, so tool updates and cookie changes reach the next
 * tool made. Only references to the services and settings are kept, so both must outlive the
 * factory.
 */
#include "core/run/installedrowtools.h"

#include "core/download/mediadownload.h"
#include "core/music/backgroundtagger.h"
#include "core/music/thumbnailcover.h"
#include "core/resolve/mediaresolver.h"
#include "core/resolve/resolversetup.h"
#include "core/services/appservices.h"
#include "core/settings/batchrunsettings.h"
#include "core/tools/toollookup.h"
#include "core/transcode/transcoderrun.h"

InstalledRowTools::InstalledRowTools(AppServices& services, const BatchRunSettings& settings)
    : m_services(services)
    , m_settings(settings)
{
}

std::unique_ptr<PageResolver> InstalledRowTools::makeResolver(const QString& workingFolder)
{
    return std::make_unique<MediaResolver>(
        installedResolverSetup(m_services.paths, m_settings.cookieSource()), workingFolder);
}

std::unique_ptr<MediaFetcher> InstalledRowTools::makeMediaFetcher()
{
    auto download = std::make_unique<MediaDownload>(m_services.network);
    // The stall limit is copied when the download is made: a later setStallTimeout affects only
    // downloads made after it.
    download->setStallTimeout(m_stallTimeout);
    // The batch run asks the resolver for a fresh address when one is refused.
    download->setWaitForNewAddressOn403(true);
    return download;
}

std::unique_ptr<MediaTranscoder> InstalledRowTools::makeTranscoder(const QString& logPath)
{
    return std::make_unique<TranscoderRun>(findTranscoder(m_services.paths), logPath);
}

std::unique_ptr<CoverFetcher> InstalledRowTools::makeCoverFetcher()
{
    // The cover fetcher also gets a transcoder, found by the same lookup as makeTranscoder.
    return std::make_unique<ThumbnailCover>(m_services.network, findTranscoder(m_services.paths));
}

std::unique_ptr<FileTagger> InstalledRowTools::makeTagger()
{
    return std::make_unique<BackgroundTagger>();
}
