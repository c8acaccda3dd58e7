// A small streaming JSON writer with four-blank indentation.
#pragma once

#include <cstdio>
#include <string>

#include "oxa/types.h"

class JsonWriter {
public:
    // Opens path for writing in text mode; a file that fails to open is silently not written.
    explicit JsonWriter(const char* path);
    virtual ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void Key(const char* name);
    void Int(oxa::oxa_int32 value);
    void Double(double value);
    void String(const char* text);
    // Quoted without escaping.
    void RawString(const char* bytes, oxa::qor_size n);
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // An array of the text in 1024-character strings.
    void DataChunks(const char* text, oxa::qor_size n);
    // Base64 text (no padding) of the first bytesPerRow bytes of rows rows, pitch bytes apart.
    static std::string Base64(const oxa::oxa_uint8* data, oxa::qor_size pitch, oxa::qor_size bytesPerRow,
                              oxa::qor_size rows);
    // Hands what was written so far to the file.
    void Flush();
    // True when an array is open directly inside an object.
    bool InArrayOfObject() const;

private:
    enum State : oxa::oxa_uint32 { Closed = 0, ValueExpected = 1, InArray = 2, InObject = 3 };
    static constexpr oxa::oxa_uint32 kMaxDepth = 64;

    void Write(const char* text, oxa::qor_size n);
    void Write(const char* text);
    void Indent();
    void EnterLevel();
    void PrepareElement();
    // Pops the value level; false when no value may be written here.
    bool BeginValue();
    void WriteEscaped(const char* text);
    void Begin(State state, const char* bracket);

    oxa::oxa_uint32 m_states[kMaxDepth] = {};
    oxa::oxa_uint32 m_depth = 1;
    bool m_first = true;
    std::FILE* m_file;
};
