// The capability objects the component hands to the host.
#pragma once

#include <memory>

#include "qor/context.h"
#include "qor/features_caps.h"
#include "qor/io_caps.h"
#include "videoprocessor/ztr_capability_manager.h"

namespace qor {

// IO limits that keep the component alive while the host holds them.
class VideoProcessorIOCapsBase : public QORIOCapsImpl {
protected:
    explicit VideoProcessorIOCapsBase(QORInterface* component);

private:
    QORPtr<QORInterface> m_component;
};

// Widths 256 to 1920, heights 256 to 1080, vertical alignment 32.
class VideoProcessorInputCapsImpl final : public VideoProcessorIOCapsBase {
public:
    explicit VideoProcessorInputCapsImpl(QORInterface* component);
};

class VideoProcessorOutputCapsImpl final : public VideoProcessorIOCapsBase {
public:
    explicit VideoProcessorOutputCapsImpl(QORInterface* component);
};

// Feature capabilities answered by a driver capability manager of its own.
class QORVideoProcessorFeaturesCapsImpl final : public QORVideoProcessorFeaturesCaps {
public:
    explicit QORVideoProcessorFeaturesCapsImpl(QORContextEx* context);

    // Through the context's Direct3D 9 device, else its Direct3D 11 device:
    // the manager's result; QOR_NO_DEVICE when the context has neither.
    QOR_RESULT Update(qor_int32 width, qor_int32 height, bool interlaced, qor_int32 mode) override;
    bool HasCapability(const wchar_t* name) override;
    bool IsCapabilitySupported(const wchar_t* name) override;
    qor_uint32 RefCount() override;

    qor_uint32 Acquire() override;
    qor_uint32 Release() override;
    // Answers only the QORInterface id.
    QOR_RESULT QueryInterface(const QORGuid& id, void** out) override;

private:
    ~QORVideoProcessorFeaturesCapsImpl() override = default;

    volatile qor_int32 m_refCount = 0;
    QORPtr<QORContextEx> m_context;
    std::unique_ptr<ZTRCapabilityManagerImpl> m_manager;
};

}  // namespace qor
