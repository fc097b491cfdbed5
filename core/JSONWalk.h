// Widget-free: needs no window and no database.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// A SAX reader that follows where the parser stands in a JSON text: the member each open object
// is reading and the element each open list is at. A subclass is told of every value at its
// place, with a number as its digits stand: a double cannot show 1e308 or 1e400 as written,
// nor tell 50.0000004 from a neighbour. Run it through JSONIn::SaxParse.
class JSONWalk : public nlohmann::json_sax<nlohmann::ordered_json>
{
public:
    // What a value is: a whole number, any other number, a text, an object or list about to
    // open, or anything else (null, true, false).
    enum class Kind { Whole, Fraction, Text, Group, Other };

    bool null() final;
    bool boolean(bool) final;
    bool number_integer(number_integer_t value) final;
    bool number_unsigned(number_unsigned_t value) final;
    bool number_float(number_float_t value, const string_t& text) final;
    bool string(string_t& value) final;
    bool binary(binary_t&) final;
    bool start_object(std::size_t) final;
    bool key(string_t& name) final;
    bool end_object() final;
    bool start_array(std::size_t) final;
    bool end_array() final;
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) final;

protected:
    // Every value as its reading starts: a number's value and digits (one no double holds as an
    // infinity of its sign), a text's content. False stops the read.
    virtual bool Reached(Kind kind, double number, const std::string& text) = 0;

    // The objects and lists open around the value, from the root: at each, whether it is a list,
    // the member an object is reading and the element a list is at.
    std::size_t Depth() const { return m_frames.size(); }
    bool Listing(std::size_t depth) const { return m_frames[depth].list; }
    bool Reading(std::size_t depth, const char* member) const
    {
        return depth < m_frames.size() && !m_frames[depth].list && m_frames[depth].key == member;
    }
    std::size_t Index(std::size_t depth) const { return m_frames[depth].index; }
    // The member that holds the value; the elements of a list stand in the member that holds the
    // list. Empty outside every object.
    std::string Member() const;
    // Where the value lies, as a JSON pointer ("/Kelvora/Main/Top").
    std::string Pointer() const;

private:
    struct Frame
    {
        bool list = false;
        std::string key;         // of the member being read, in an object
        std::size_t index = 0;   // of the element being read, in a list
    };

    bool Value(Kind kind, double number, const std::string& text);
    bool Enter(bool list);
    bool Leave();
    void Next();

    std::vector<Frame> m_frames;
};
