/*
 * Finds and loads the component library, looks up its factory function and creates components
 * through it. Components run code from the loaded library, so they must be released before this
 * object unloads it.
 */
#include "component_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "tool_error.h"

namespace pixmill_run {

using namespace qor;

namespace {

std::string DefaultLibraryPath() {
    char exe[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) return "libpixmill.so";
    std::string path(exe, static_cast<std::size_t>(n));
    // For a tool at /opt/bin/tool this leaves /opt/bin, giving /opt/bin/../lib/libpixmill.so.
    path.erase(path.find_last_of('/'));
    return path + "/../lib/libpixmill.so";
}

}  // namespace

ComponentLibrary::ComponentLibrary() {
    const char* env = std::getenv("PIXMILL_LIBRARY");
    // An empty variable counts as unset.
    const std::string path = env && *env ? env : DefaultLibraryPath();
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) throw ToolError("could not load the component library " + path + ": " + dlerror());
    m_create = reinterpret_cast<QORCreateComponentFn>(dlsym(m_handle, "QORCreateComponentInt"));
    if (!m_create) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        dlclose(m_handle);
        throw ToolError(path + " does not export QORCreateComponentInt");
    }
}

ComponentLibrary::~ComponentLibrary() { dlclose(m_handle); }

QORPtr<QORComponent> ComponentLibrary::CreateComponent(QORContext* context) const {
    QORPtr<QORComponent> component;
    const QOR_RESULT result = m_create(context, nullptr, &component);
    if (result != QOR_OK || !component)
        throw ToolError("could not create the component (" + qor_from_unicode_to_utf8(QORGetResultText(result)) +
                        ")");
    return component;
}

}  // namespace pixmill_run
