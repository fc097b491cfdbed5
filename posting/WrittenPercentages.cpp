#include "posting/WrittenPercentages.h"

#include "core/JSONIn.h"
#include "core/JSONWalk.h"

#include <map>
#include <nlohmann/json.hpp>

namespace {

using Node = nlohmann::ordered_json;

// Keeps the text of every "Percentage" written in an element of the root's "Body" / list array.
class PercentageTexts final : public JSONWalk
{
public:
    explicit PercentageTexts(const char* list) : m_list(list) {}

    std::map<qsizetype, WrittenPercentages::Written> texts;   // by element, so that the last of twin members wins

protected:
    bool Reached(Kind kind, double, const std::string& text) override
    {
        // A value written again replaces the earlier one, as it does for the reader.
        if (AtBody() || AtList()) {
            texts.clear();
        } else if (AtPercentage()) {
            const qsizetype element = qsizetype(Index(2));
            texts.erase(element);
            const QString written = QString::fromStdString(text);
            if (kind == Kind::Whole || kind == Kind::Fraction)
                texts[element] = {written, written};
            else if (kind == Kind::Text)
                texts[element] = {written, QString::fromStdString(Node(text).dump(-1, ' ', false, Node::error_handler_t::replace))};
        }
        return true;
    }

private:
    // Where the value about to be read stands: the root's "Body", its list, or an element's "Percentage".
    bool AtBody() const { return Depth() == 1 && Reading(0, "Body"); }
    bool AtList() const { return Depth() == 2 && Reading(0, "Body") && Reading(1, m_list); }
    bool AtPercentage() const
    {
        return Depth() == 4 && Reading(0, "Body") && Reading(1, m_list) && Listing(2) && Reading(3, "Percentage");
    }

    const char* m_list;
};

} // namespace

std::map<qsizetype, WrittenPercentages::Written> WrittenPercentages::Of(const QByteArray& fileText, const char* list)
{
    PercentageTexts reader(list);
    if (!JSONIn::SaxParse(fileText, &reader))
        return {};
    return reader.texts;
}

VATSplit::ShareText WrittenPercentages::Read(const std::map<qsizetype, Written>& written, qsizetype place,
                                             qint64& units)
{
    const auto found = written.find(place);
    return found == written.end() ? VATSplit::ShareText::NotANumber : VATSplit::ReadPercentText(found->second.text, units);
}

QString WrittenPercentages::Refused(const QString& path, const std::map<qsizetype, Written>& written, qsizetype place,
                                   VATSplit::ShareText read)
{
    return JSONIn::WrongValueMessage(path, QStringLiteral("Percentage"), written.at(place).shown,
                                     read == VATSplit::ShareText::TooFine ? QStringLiteral("a number of six decimals at most")
                                                                          : QStringLiteral("a number from -10000 to 10000"));
}
