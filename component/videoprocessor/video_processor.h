// The video-processor component: the one object a host sees.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "oxa/feature.h"
#include "qor/component.h"
#include "qor/perf.h"
#include "videoprocessor/frame_to_process.h"

namespace oxa {
class OxaDeviceImpl;
class OxaFrame;
class OxaFrameImpl;
class OxaProcessorImpl;
}  // namespace oxa

namespace qor {

class QORVideoProcessorImpl : public QORComponentPrivate,
                              public QORPerformanceCounted,
                              public QORObservableImpl<QORPropertyStorageObserver>,
                              public virtual QORInterface,
                              public virtual QORPropertyStorage,
                              public virtual QORPropertyStorageEx,
                              public virtual QORComponent,
                              public virtual QORVideoProcessorCaps,
                              public virtual QORVideoProcessorCapsPrivate {
public:
    // context may be null; the component then has no context.
    explicit QORVideoProcessorImpl(QORContext* context);
    ~QORVideoProcessorImpl() override;
    QORVideoProcessorImpl(const QORVideoProcessorImpl&) = delete;
    QORVideoProcessorImpl& operator=(const QORVideoProcessorImpl&) = delete;

    // QORComponentPrivate
    void SetInstanceName(const wchar_t* name) override;
    QOR_RESULT OptimizeComponent(QORComponentOptimizationCallback* callback) override;

    // QORInterface
    qor_uint32 Acquire() override;
    qor_uint32 Release() override;
    QOR_RESULT QueryInterface(const QORGuid& id, void** out) override;

    // QORPropertyStorage
    QOR_RESULT SetProperty(const wchar_t* name, QORVariantStruct value) override;
    QOR_RESULT GetProperty(const wchar_t* name, QORVariantStruct* out) override;
    bool HasProperty(const wchar_t* name) override;
    qor_size GetPropertyCount() override;
    QOR_RESULT GetPropertyAt(qor_size index, wchar_t* name, qor_size nameSize, QORVariantStruct* out) override;
    QOR_RESULT Clear() override;
    QOR_RESULT AddTo(QORPropertyStorage* dst, bool overwrite) override;
    QOR_RESULT CopyTo(QORPropertyStorage* dst, bool merge) override;
    QOR_RESULT AddObserver(QORPropertyStorageObserver* observer) override;
    QOR_RESULT RemoveObserver(QORPropertyStorageObserver* observer) override;

    // QORPropertyStorageEx
    qor_size GetPropertiesInfoCount() override;
    QOR_RESULT GetPropertyInfo(const wchar_t* name, const QORPropertyInfo** out) override;
    QOR_RESULT GetPropertyInfo(qor_size index, const QORPropertyInfo** out) override;
    QOR_RESULT ValidateProperty(const wchar_t* name, QORVariantStruct value, QORVariantStruct* validated) override;

    // QORComponent
    QOR_RESULT Init(QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height) override;
    QOR_RESULT Restart(qor_int32 width, qor_int32 height) override;
    QOR_RESULT Shutdown() override;
    QOR_RESULT SignalEndOfInput() override;
    QOR_RESULT DiscardQueued() override;
    QOR_RESULT SubmitInput(QORData* input) override;
    QOR_RESULT QueryOutput(QORData** out) override;
    QORContext* GetContext() override;
    QOR_RESULT SetOutputAllocator(QORDataAllocatorCB* allocator) override;
    qor_uint32 RefCount() override;

    // QORVideoProcessorCaps
    qor_int32 GetAccelerationKind() override;
    QOR_RESULT GetInputCapabilities(QORIOCaps** out) override;
    QOR_RESULT GetOutputCapabilities(QORIOCaps** out) override;
    QOR_RESULT GetFeatureCapabilities(QORVideoProcessorFeaturesCaps** out) override;

    // QORVideoProcessorCapsPrivate
    QOR_RESULT ReleaseObject(QORInterface* p) override;

    // The component lock. It is re-entrant: a caller holding it may call the
    // operations that take it.
    QORCriticalSection& GetSync() { return m_sync; }

    // What Init decided.
    QOR_MEMORY_TYPE GetDeviceMemoryType() const { return m_deviceMemoryType; }
    QORSurfacePool* GetSurfacePool() const { return m_pSurfacePool.Get(); }
    // The entries waiting for QueryOutput, front first.
    const FrameQueue& GetFrameQueue() const { return m_frameQueue; }

    // Typed readers of a property: Empty reads as 0 or false, other types are
    // converted (0 or false when that fails). *out is untouched on failure.
    QOR_RESULT GetProperty(const wchar_t* name, qor_int32* out);
    QOR_RESULT GetProperty(const wchar_t* name, bool* out);

private:
    // Builds the device, the processor and the features.
    void CreateProcessing();
    // Declares the component's properties on the root storage and describes
    // every declaration for the host.
    void DeclareProperties();
    // Tells the observers that name changed.
    void NotifyPropertyChanged(const wchar_t* name);
    // Decides m_deviceMemoryType for m_outputMemoryType and m_formatOut and
    // prepares the context's devices for it.
    QOR_RESULT PrepareContext(qor_int64 computeDevice);
    // The kernel dump folder below the logger's, empty when dumps are off.
    std::wstring DumpFolder();
    // Appends one queue entry; false when it or its frame context could not
    // be allocated.
    bool AppendEntry(QORSurface* surface, bool newInput, qor_int64 pts, qor_int64 duration,
                     std::shared_ptr<oxa::OxaPropertyStorageImpl> frameContext);
    // QueryOutput's steps.
    QOR_RESULT ConvertInput(QORSurface* pSurfaceIn);
    // Makes m_pCurrentSurfaceIn the device-ready form of a new input.
    QOR_RESULT PreInitInput(QORSurface* pSurfaceIn);
    QOR_RESULT AllocOutputSurface(qor_int64 pts, qor_int64 duration, QOR_FRAME_TYPE type, QORSurface** out);
    // One of the component's temporary surfaces in the device memory type;
    // a failure is traced with call.
    QOR_RESULT AllocTemporarySurface(QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height,
                                     QORPtr<QORSurface>& surface, const wchar_t* call);
    // frameOut over the output itself when the device can use it in place,
    // else over m_tmpOutputSurface.
    QOR_RESULT InitOutputFrame(QORSurface* pSurfaceOut, oxa::OxaFrameImpl& frameOut, bool* inPlace);
    QOR_RESULT ProcessFrame(FrameToProcess& frameToProcess, oxa::OxaFrameImpl& frameIn, oxa::OxaFrameImpl& frameOut);
    QOR_RESULT ConvertOutput(QORSurface* pSurfaceOut, bool inPlace);
    // Demonstration mode.
    void SetBltRectangles(bool demo);
    void AddDemoBlit(oxa::OxaPropertyStorage* frameContext, oxa::OxaFrame* frameIn);
    QOR_RESULT DrawSplitLine(oxa::OxaFrameImpl& frameOut);
    // The two field entries of an interlaced input.
    QOR_RESULT QueueFields(QORSurface* surface, qor_int64 pts, qor_int64 duration);
    // The entries of a progressive input: one, or its group of the current
    // frame-rate-conversion pattern.
    QOR_RESULT QueueProgressive(QORSurface* surface, qor_int64 pts, qor_int64 duration);
    // Empties the frame queue and resets the features; the caller holds the lock.
    void DropQueuedWork();

    volatile qor_int32 m_refCount = 0;

    std::wstring m_instanceName;
    std::string m_instanceNameUtf8;
    QORPtr<QORContextEx> m_pContext;
    qor_int32 m_widthIn = 0;
    qor_int32 m_heightIn = 0;
    qor_int32 m_widthOut = 0;
    qor_int32 m_heightOut = 0;
    QORCriticalSection m_sync;
    bool m_endOfInput = false;
    // Destroyed in reverse order: the features give their images and buffers
    // back to the device, which goes last.
    std::unique_ptr<oxa::OxaDeviceImpl> m_pOxaDevice;
    std::unique_ptr<oxa::OxaProcessorImpl> m_pOxaProcessor;
    oxa::OxaInterfacePtr<oxa::OxaFeature> m_pFeature;  // the root storage
    oxa::OxaInterfacePtr<oxa::OxaFeature> m_pBlt;
    QOR_MEMORY_TYPE m_deviceMemoryType = QOR_MEMORY_OPENCL;
    QOR_MEMORY_TYPE m_outputMemoryType = QOR_MEMORY_SYSTEM;
    QOR_SURFACE_FORMAT m_formatIn = QOR_SURFACE_UNKNOWN;
    QOR_SURFACE_FORMAT m_formatOut = QOR_SURFACE_UNKNOWN;
    FrameQueue m_frameQueue;
    QORPtr<QORSurface> m_pCurrentSurfaceIn;
    QORPtr<QORSurface> m_tmpInputSurface;
    QORPtr<QORSurface> m_tmpOutputSurface;
    qor_uint32 m_frcPattern = 0;
    qor_uint32 m_frcGroupIndex = 0;
    qor_int64 m_frcBasePts = 0;
    qor_uint32 m_frcOutputIndex = 0;
    qor_uint32 m_frcPatternSum = 0;
    qor_uint32 m_frcGroupCount = 0;
    std::vector<QORPropertyInfoImpl> m_qorPropertyInfo;
    QORPtr<QORDataAllocatorCB> m_pDataAllocatorCB;
    QORPtr<QORSurfacePool> m_pSurfacePool;
};

}  // namespace qor
