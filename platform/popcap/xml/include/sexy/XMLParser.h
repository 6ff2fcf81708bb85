#pragma once
// The framework's XML reader: a file read through the package file hooks,
// handed out one item at a time (element starts and ends, text, comments,
// processing instructions). Built on pugixml.

#include <string>
#include <utility>
#include <vector>

namespace Sexy {

// Attributes in file order (names may repeat when the file repeats them).
using XMLAttributes = std::vector<std::pair<std::wstring, std::wstring>>;

class XMLElement {
public:
    enum Type {
        TYPE_NONE,
        TYPE_START,       // mValue: element name; mAttributes
        TYPE_END,         // mValue: element name
        TYPE_TEXT,        // mValue: the text, entities decoded, outer white space trimmed
        TYPE_COMMENT,     // mValue: the comment's text
        TYPE_INSTRUCTION, // mValue: the target ("xml" for the declaration);
                          // mInstruction: the rest; the declaration's pseudo
                          // attributes go to mAttributes
    };

    int mType = TYPE_NONE;
    // Names of the enclosing elements joined by "/" ("root/options" for the
    // start of an element inside options inside root; "" at the top).
    std::wstring mSection;
    std::wstring mValue;
    std::wstring mInstruction;
    XMLAttributes mAttributes;
    // The line the item starts on (from 1).
    int mLine = 0;

    // The first attribute of that name, or null.
    const std::wstring* GetAttribute(const std::wstring& name) const;
    bool HasAttribute(const std::wstring& name) const { return GetAttribute(name) != nullptr; }
};

class XMLParser {
public:
    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Reads and parses the whole file through the file hooks. False (with
    // the error text "Unable to open file") when it cannot be read.
    bool OpenFile(const std::string& fileName);
    // The same over bytes in memory; the name is only reported.
    bool OpenBuffer(const std::string& bytes, const std::string& fileName = std::string());

    // The next item; false at the end of the file and, after the items that
    // precede it, at a syntax error (HasFailed then tells which).
    bool NextElement(XMLElement* element);

    // The error's description, empty while none.
    std::wstring GetErrorText() const { return mErrorText; }
    // The line of the last item handed out, or of the error once failed.
    int GetCurrentLineNum() const { return mLine; }
    std::string GetFileName() const { return mFileName; }
    bool HasFailed() const { return mFailed; }
    bool EndOfFile() const;
    // The file began with the UTF-8 byte-order mark EF BB BF.
    bool HasUTF8BOM() const { return mUtf8Bom; }

private:
    void Reset();
    bool Parse(std::string bytes);

    std::string mFileName;
    std::wstring mErrorText;
    int mLine = 0;
    int mErrorLine = 0;
    bool mFailed = false;
    bool mParseError = false;
    bool mUtf8Bom = false;
    std::vector<XMLElement> mItems;
    std::size_t mNext = 0;
};

} // namespace Sexy
