// Init: output format, size and memory types from the properties, the
// context prepared for them, profiling, kernel dumps, the device and the pool.
#include <initializer_list>
#include <string>

#include "oxa/device_impl.h"
#include "oxa/dump/dumper.h"
#include "videoprocessor/component_trace.h"
#include "videoprocessor/timing_scopes.h"
#include "videoprocessor/variant_conversion.h"
#include "videoprocessor/video_processor.h"

namespace qor {

namespace {

// An already initialized device counts as success, so that Init can run again on the same context.
bool Initialised(QOR_RESULT r) { return r == QOR_OK || r == QOR_ALREADY_INITIALIZED; }

// The property as an int64: fallback when it cannot be read, 0 when Empty.
qor_int64 ReadInt(QORVideoProcessorImpl& component, const wchar_t* name, qor_int64 fallback) {
    QORVariant value;
    if (component.GetProperty(name, static_cast<QORVariantStruct*>(&value)) != QOR_OK) return fallback;
    return QORVariantToInt64(value);
}

// True when the root storage holds name as Bool true.
bool ReadSwitch(const oxa::OxaFeature* root, const wchar_t* name) {
    bool on = false;
    // A property that cannot be read counts as off, so an option has to be switched on explicitly.
    return root->GetProperty(name, &on) == oxa::OxaResult::Ok && on;
}

// A folder name that stays inside the folder it is appended to.
bool IsPlainFolderName(const std::wstring& name) {
    // DumpFolder empties the folder it builds from this name, so the name must not lead elsewhere:
    // "cam1" passes, while "..", "a/b" and an empty name are refused.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

bool OneOf(QOR_SURFACE_FORMAT format, std::initializer_list<QOR_SURFACE_FORMAT> accepted) {
    for (QOR_SURFACE_FORMAT f : accepted)
        if (f == format) return true;
    return false;
}

}  // namespace

// Works in two steps: the output memory type decides which formats are accepted and which graphics
// device must exist, then a compute memory type is chosen, with OpenCL as the default and the
// fallback. It reads m_formatOut and m_outputMemoryType, so Init must set both before the call.
QOR_RESULT QORVideoProcessorImpl::PrepareContext(qor_int64 computeDevice) {
    QORContextEx* context = m_pContext.Get();
    if (!context) {
        QOR_VP_TRACE_ASSERTION(L"m_pContext != NULL");
        return QOR_NO_DEVICE;
    }
    // Only the value 2 puts the graphics API's own compute device ahead of an existing OpenCL
    // context; with other values that context wins.
    const bool preferCompute = computeDevice == 2;
    m_deviceMemoryType = QOR_MEMORY_OPENCL;
    switch (m_outputMemoryType) {
        case QOR_MEMORY_DX9:
            if (!OneOf(m_formatOut, {QOR_SURFACE_NV12, QOR_SURFACE_BGRA})) {
                QOR_VP_TRACE_ASSERTION(L"Invalid DX9 output format. Expected QOR_SURFACE_NV12 or QOR_SURFACE_BGRA");
                return QOR_INVALID_FORMAT;
            }
            // A device the context already has is kept; one is created only when there is none.
            if (!context->GetDX9Device(90)) {
                const QOR_RESULT r = context->InitDX9(nullptr);
                if (r != QOR_OK) {
                    QOR_VP_TRACE_RESULT(r, L"m_pContext->InitDX9(NULL)");
                    return r;
                }
            }
            // With an OpenCL context and ComputeDevice 0 the choice stays OpenCL. Without such a
            // context, or with ComputeDevice 2, it becomes DX9 compute.
            if (!context->GetOpenCLContext() || preferCompute) m_deviceMemoryType = QOR_MEMORY_DX9_COMPUTE;
            break;
        case QOR_MEMORY_DX11:
            if (!OneOf(m_formatOut, {QOR_SURFACE_NV12, QOR_SURFACE_BGRA, QOR_SURFACE_RGBA})) {
                QOR_VP_TRACE_ASSERTION(
                    L"Invalid DX11 output format. Expected QOR_SURFACE_NV12 or QOR_SURFACE_BGRA or QOR_SURFACE_RGBA");
                return QOR_INVALID_FORMAT;
            }
            if (!context->GetDX11Device(110)) {
                const QOR_RESULT r = context->InitDX11(nullptr, 110);
                if (r != QOR_OK) {
                    QOR_VP_TRACE_RESULT(r, L"m_pContext->InitDX11(NULL)");
                    return r;
                }
            }
            // Compute needs a device that answers to 111, a further condition than the 110 asked
            // for above. Without one the choice stays OpenCL, even when compute is preferred.
            if (context->GetDX11Device(111) && (!context->GetOpenCLContext() || preferCompute))
                m_deviceMemoryType = QOR_MEMORY_DX11_COMPUTE;
            break;
        case QOR_MEMORY_OPENGL:
            if (!OneOf(m_formatOut, {QOR_SURFACE_BGRA, QOR_SURFACE_RGBA})) {
                QOR_VP_TRACE_ASSERTION(L"Invalid OpenGL output format. Expected QOR_SURFACE_BGRA or QOR_SURFACE_RGBA");
                return QOR_INVALID_FORMAT;
            }
            // Unlike the two DirectX cases, nothing is created here: the caller must have given
            // the context its OpenGL context beforehand.
            if (!context->GetOpenGLContext()) return QOR_NO_DEVICE;
            break;
        // Other memory types have no format restriction at this point and need no graphics device;
        // they keep the OpenCL default.
        default:
            break;
    }
    // A compute device that cannot be started is no error: the choice returns to OpenCL. Both
    // fallbacks must precede the OpenCL step below, which then also serves a choice that has just
    // been changed back.
    if (m_deviceMemoryType == QOR_MEMORY_DX9_COMPUTE && !Initialised(context->InitDX9ComputeDevice()))
        m_deviceMemoryType = QOR_MEMORY_OPENCL;
    if (m_deviceMemoryType == QOR_MEMORY_DX11_COMPUTE && !Initialised(context->InitDX11ComputeDevice()))
        m_deviceMemoryType = QOR_MEMORY_OPENCL;
    if (m_deviceMemoryType == QOR_MEMORY_OPENCL && !context->GetOpenCLContext()) context->InitOpenCL(nullptr);
    return QOR_OK;
}

std::wstring QORVideoProcessorImpl::DumpFolder() {
    // The switch is read from the root feature, so m_pFeature must be set before this is called;
    // Init checks that first.
    if (!ReadSwitch(m_pFeature.Get(), L"DumpKernels")) return std::wstring();
    if (!IsPlainFolderName(m_instanceName)) {
        QOR_VP_TRACE_ASSERTION(L"Instance name is no plain folder name: kernel dumps disabled");
        return std::wstring();
    }
    const std::wstring folder = QORPerformanceMonitorLogger::GetFolder() + L"/" + m_instanceName;
    qor_make_dir(folder.c_str());
    // Dumps from an earlier run under the same instance name are removed here, so the folder holds
    // only what is written after this Init.
    oxa::OxaDumper::RemoveAll(folder);
    return folder;
}

// Validates the input, settles the output from the properties, prepares the context, then starts
// the device and finally builds the surface pool; each stage uses what the previous ones stored.
// The arguments are checked before the lock is taken and before members change, so a call refused
// for its format or size leaves the component as it was. A later failure returns with the new
// sizes and formats already stored.
QOR_RESULT QORVideoProcessorImpl::Init(QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height) {
    ThreadTimingScope threadScope("VideoProcessor", -1);
    FunctionTimingScope functionScope("Init");
    if (format != QOR_SURFACE_NV12) {
        QOR_VP_TRACE_ASSERTION(L"Invalid input format. Expected QOR_SURFACE_NV12");
        return QOR_INVALID_FORMAT;
    }
    if (width <= 0 || height <= 0) {
        QOR_VP_TRACE_ASSERTION(L"width > 0 && height > 0");
        return QOR_INVALID_ARGUMENT;
    }
    QORLock lock(m_sync);
    m_widthIn = width;
    m_heightIn = height;
    m_formatIn = format;
    // Cleared so that a property that cannot be read leaves 0 behind, not the size or format of an
    // earlier Init.
    m_widthOut = m_heightOut = 0;
    m_formatOut = QOR_SURFACE_UNKNOWN;
    m_endOfInput = false;

    qor_int32 formatOut = 0;
    GetProperty(L"OutputFormat", &formatOut);
    GetProperty(L"OutputWidth", &m_widthOut);
    GetProperty(L"OutputHeight", &m_heightOut);
    m_formatOut = formatOut ? static_cast<QOR_SURFACE_FORMAT>(formatOut) : m_formatIn;
    // Zero means same as the input, separately for each dimension: for a 1920x1080 input,
    // OutputWidth 1280 and OutputHeight 0 give 1280x1080. The aspect ratio is not preserved.
    if (m_widthOut == 0) m_widthOut = m_widthIn;
    if (m_heightOut == 0) m_heightOut = m_heightIn;

    const qor_int64 computeDevice = ReadInt(*this, L"ComputeDevice", 0);
    // DX9 is assumed only when the property cannot be read; a stored value is cast without a range
    // check, and PrepareContext treats unlisted types in its default branch.
    m_outputMemoryType = static_cast<QOR_MEMORY_TYPE>(ReadInt(*this, L"MemoryType", QOR_MEMORY_DX9));
    const QOR_RESULT prepared = PrepareContext(computeDevice);
    if (prepared != QOR_OK) return prepared;

    // From here on the root feature is dereferenced for the profiling and dump switches, so its
    // absence has to end Init now.
    if (!m_pFeature) {
        QOR_VP_TRACE_ASSERTION(L"m_pFeature != NULL");
        return QOR_FAIL;
    }
    if (!m_pOxaProcessor) {
        QOR_VP_TRACE_ASSERTION(L"m_pOxaProcessor != NULL");
        return QOR_FAIL;
    }

    if (ReadSwitch(m_pFeature.Get(), L"ProfileProcessor")) {
        QORPtr<QORPerformanceCounterGroup> counters;
        // Profiling is optional: if the counter group cannot be created, Init goes on without
        // setting a monitor.
        if (QORPerformanceMonitor::CreateCounterGroup((m_instanceNameUtf8 + ".QORVideoProcessorComponent").c_str(),
                                                      &counters) == QOR_OK)
            SetPerformanceMonitor(counters.Get());
    }
    // Stays null while ProfileDevice is off, and the device is then initialized without counters.
    QORPtr<QORPerformanceCounterGroup> counterOxa;
    if (ReadSwitch(m_pFeature.Get(), L"ProfileDevice"))
        QORPerformanceMonitor::CreateCounterGroup((m_instanceNameUtf8 + ".OxaDevice").c_str(), &counterOxa);
    m_pOxaDevice->SetDumpFolder(DumpFolder().c_str());

    // Has to follow PrepareContext, which settles m_deviceMemoryType, including any fallback to
    // OpenCL.
    if (m_pOxaDevice->Init(m_deviceMemoryType, counterOxa.Get(), nullptr) != oxa::OxaResult::Ok) {
        QOR_VP_TRACE_ASSERTION(L"m_pOxaDevice->Init(m_deviceMemoryType, counterOxa, NULL) == OxaResult::Ok");
        return QOR_FAIL;
    }

    // These positions belong to the previous stream and start again from zero with the new one.
    m_frcPattern = 0;
    m_frcGroupIndex = 0;
    m_frcOutputIndex = 0;
    // The pool depends on output format, size, both memory types and the context, all of which may
    // have changed. The old one is therefore dropped and a new one built last, once those values
    // are final.
    m_pSurfacePool.Reset();
    const QOR_RESULT pool = QORCreateRenderTargetSurfacePool(m_formatOut, m_widthOut, m_heightOut, m_outputMemoryType,
                                                             m_deviceMemoryType, m_pContext.Get(), &m_pSurfacePool);
    if (pool != QOR_OK) {
        QOR_VP_TRACE_RESULT(pool, L"QORCreateRenderTargetSurfacePool(m_formatOut, m_widthOut, m_heightOut, "
                                  L"m_outputMemoryType, m_deviceMemoryType, m_pContext, &m_pSurfacePool)");
        return pool;
    }
    return QOR_OK;
}

}  // namespace qor
