/*
 * Builds both passes of loudnorm normalisation, with the target fixed by targetOptions. The
 * measuring pass gets a full ffmpeg argument list. Its log is searched for the last loudnorm JSON
 * block, and all five figures must be present and finite. Those figures, printed with two
 * decimals, become the filter of the second pass.
 */
#include "core/conversion/loudness.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

// The target every file is normalised to; the measuring pass must use the same one, since
// target_offset is reported against it.
const QString targetOptions = QStringLiteral("I=-14:TP=-1:LRA=11");

std::optional<double> finiteFigure(const QJsonObject& block, QStringView name)
{
    // loudnorm prints its figures as quoted texts: "-33.02".
    bool ok = false;
    const double value = block.value(name).toString().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString figureText(double value)
{
    // Two decimals: -33.016 becomes "-33.02".
    return QString::number(value, 'f', 2);
}

} // namespace

QStringList loudnessMeasuringArguments(const QString& inputPath)
{
    // The "file:" prefix makes ffmpeg read the path as a local file even if it looks like another
    // protocol. -vn skips video, and "-f null -" discards the decoded output, so only the log is
    // of use.
    return { QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-nostats"),
        QStringLiteral("-i"), QStringLiteral("file:") + inputPath, QStringLiteral("-vn"), QStringLiteral("-af"),
        QStringLiteral("loudnorm=%1:print_format=json").arg(targetOptions), QStringLiteral("-f"),
        QStringLiteral("null"), QStringLiteral("-") };
}

std::optional<LoudnessMeasurement> parseLoudnessLog(const QString& log)
{
    // The block follows a line "[Parsed_loudnorm_0 @ 0x...]" and is the last thing loudnorm says.
    static const QRegularExpression block(QStringLiteral(R"(\[Parsed_loudnorm_\d+ @ [^\]]*\]\s*(\{[^{}]*\}))"));
    QRegularExpressionMatchIterator matches = block.globalMatch(log);
    QString lastBlock;
    while (matches.hasNext())
        lastBlock = matches.next().captured(1);
    // With no match lastBlock is empty. fromJson then fails and gives an empty object, so every
    // figure is missing and the result is nullopt.
    const QJsonObject figures = QJsonDocument::fromJson(lastBlock.toUtf8()).object();
    const auto integrated = finiteFigure(figures, u"input_i");
    const auto truePeak = finiteFigure(figures, u"input_tp");
    const auto range = finiteFigure(figures, u"input_lra");
    const auto threshold = finiteFigure(figures, u"input_thresh");
    const auto offset = finiteFigure(figures, u"target_offset");
    if (!integrated || !truePeak || !range || !threshold || !offset)
        return std::nullopt;
    return LoudnessMeasurement{ *integrated, *truePeak, *range, *threshold, *offset };
}

QString loudnessNormalisingFilter(const LoudnessMeasurement& measured)
{
    // linear=true with all measured values lets loudnorm apply one gain. print_format=summary
    // keeps this pass's log in a readable form rather than JSON.
    return QStringLiteral("loudnorm=%1:measured_I=%2:measured_TP=%3:measured_LRA=%4:measured_thresh=%5:offset=%6"
                          ":linear=true:print_format=summary")
        .arg(targetOptions, figureText(measured.inputIntegrated), figureText(measured.inputTruePeak),
            figureText(measured.inputRange), figureText(measured.inputThreshold), figureText(measured.targetOffset));
}
