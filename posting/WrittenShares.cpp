#include "posting/WrittenShares.h"

#include "core/JSONIn.h"

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

using Node = nlohmann::ordered_json;

// Follows where the parser stands and keeps the text of every "Percentage" written in an
// element of the root's "Body" / "PostTo" array.
class PercentageTexts final : public nlohmann::json_sax<Node>
{
public:
    std::map<qsizetype, WrittenShares::Share> texts;   // by element, so that the last of twin members wins

    bool null() override { return Value(nullptr); }
    bool boolean(bool) override { return Value(nullptr); }
    bool number_integer(number_integer_t value) override { return Number(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Number(std::to_string(value)); }
    bool number_float(number_float_t, const string_t& text) override { return Number(text); }
    bool string(string_t& text) override
    {
        const Node written(text);
        return Value(WrittenShares::Share{QString::fromStdString(text),
                                          QString::fromStdString(written.dump(-1, ' ', false, Node::error_handler_t::replace))});
    }
    bool binary(binary_t&) override { return Value(nullptr); }
    bool start_object(std::size_t) override { return Enter(false); }
    bool key(string_t& name) override
    {
        frames.back().key = name;
        return true;
    }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(true); }
    bool end_array() override { return Leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Frame
    {
        bool array = false;
        std::string key;      // of the member being read, in an object
        std::size_t index = 0; // of the element being read, in an array
    };
    std::vector<Frame> frames;

    bool At(std::size_t depth, const char* name) const
    {
        return frames.size() > depth && !frames[depth].array && frames[depth].key == name;
    }
    // Where the value about to be read stands: the root's "Body", its "PostTo", or an element's "Percentage".
    bool AtBody() const { return frames.size() == 1 && At(0, "Body"); }
    bool AtPostTo() const { return frames.size() == 2 && At(0, "Body") && At(1, "PostTo"); }
    bool AtPercentage() const
    {
        return frames.size() == 4 && At(0, "Body") && At(1, "PostTo") && frames[2].array && At(3, "Percentage");
    }

    // A value written again replaces the earlier one, as it does for the reader.
    void Starting()
    {
        if (AtBody() || AtPostTo())
            texts.clear();
        else if (AtPercentage())
            texts.erase(qsizetype(frames[2].index));
    }
    bool Value(std::nullptr_t)
    {
        Starting();
        Next();
        return true;
    }
    bool Number(const std::string& digits)
    {
        const QString text = QString::fromStdString(digits);
        return Value(WrittenShares::Share{text, text});
    }
    bool Value(const WrittenShares::Share& share)
    {
        Starting();
        if (AtPercentage())
            texts[qsizetype(frames[2].index)] = share;
        Next();
        return true;
    }
    bool Enter(bool array)
    {
        Starting();
        frames.push_back(Frame{array, std::string(), 0});
        return true;
    }
    bool Leave()
    {
        frames.pop_back();
        Next();
        return true;
    }
    void Next()
    {
        if (!frames.empty() && frames.back().array)
            ++frames.back().index;
    }
};

} // namespace

std::map<qsizetype, WrittenShares::Share> WrittenShares::Of(const QByteArray& fileText)
{
    if (JSONIn::NestsTooDeep(fileText))
        return {};
    PercentageTexts reader;
    if (!Node::sax_parse(fileText.constBegin(), fileText.constEnd(), &reader))
        return {};
    return reader.texts;
}
