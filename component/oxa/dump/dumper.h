// Records one kernel's arguments and writes its first execution as a JSON text file.
#pragma once

#include <memory>
#include <string>

#include "oxa/dump/dump_arg_entry.h"
#include "oxa/dump/json_writer.h"

namespace oxa {

class OxaDumper {
public:
    static constexpr oxa_uint32 kCapacity = 128;
    static constexpr qor_size kFileNameCapacity = 1024;

    // The dumper of folder/<idName>.json.txt; null (traced) when the name would leave the folder or is too long.
    static std::unique_ptr<OxaDumper> Create(const std::wstring& folder, const wchar_t* idName);
    // Removes the dump files that folder holds (what else it holds stays), so
    // that a job's dumps are not mixed with an earlier job's.
    static void RemoveAll(const std::wstring& folder);
    ~OxaDumper();
    OxaDumper(const OxaDumper&) = delete;
    OxaDumper& operator=(const OxaDumper&) = delete;

    // Arguments beyond the capacity before the next execution are not recorded.
    void Record(const DumpArgEntry& entry);
    void WriteInputs();
    // Closes the root object (later executions are not written) and forgets the entries.
    void WriteOutputs();
    void Close();

    const std::wstring& GetFileName() const { return m_fileName; }

private:
    explicit OxaDumper(std::wstring fileName) : m_fileName(std::move(fileName)) {}
    void WriteArray(const char* key, bool outputs);
    void WriteEntry(const DumpArgEntry& entry);
    void WriteBuffer(const DumpArgEntry& entry);
    void WriteImage(const DumpArgEntry& entry);

    std::unique_ptr<JsonWriter> m_writer;
    oxa_uint32 m_count = 0;
    DumpArgEntry m_entries[kCapacity] = {};
    std::wstring m_fileName;
};

}  // namespace oxa
