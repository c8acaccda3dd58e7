/*
 * Runs a whole job, from the options to the committed output. RunTool opens the input and output,
 * creates the component in a Host, sets its properties and only then builds kernels or starts it,
 * since both steps work from those properties. Process submits the frames one by one and drains
 * the outputs after each, then submits the last frame again until the lagging outputs are out. The
 * output is committed only after the stream has ended with the expected number of frames; a
 * ToolError thrown before that skips the commit.
 */
#include "job.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

#include "component_library.h"
#include "device_threads.h"
#include "frame_accounting.h"
#include "frame_output.h"
#include "frame_reading.h"
#include "frame_turns.h"
#include "input_surfaces.h"
#include "job_reports.h"
#include "output_file.h"
#include "pocl_cache.h"
#include "progress_line.h"
#include "property_listing.h"
#include "property_setter.h"
#include "start_progress.h"
#include "stream_timing.h"
#include "surface_frames.h"
#include "text_case.h"
#include "tool_error.h"
#include "trace_capture.h"
#include "y4m_reader.h"

namespace pixmill_run {

using namespace qor;

namespace {

using Clock = std::chrono::steady_clock;

// Frames a lone reading thread may hold filled or in hand.
constexpr std::size_t kReadAhead = 3;
// Readers that take turns over a regular file.
constexpr int kReadersInTurns = 2;

// The component and JobReports are both given this name, so the two must stay the same.
constexpr wchar_t kInstanceName[] = L"pixmill-run";

std::string ResultText(QOR_RESULT result) {
    return std::to_string(result) + " " + qor_from_unicode_to_utf8(QORGetResultText(result));
}

// The cause of a failed start: the first error traced, else the result, and
// PoCL's cache folder when that is what keeps OpenCL from starting.
std::string StartFailure(const TraceCapture& traces, QOR_RESULT result) {
    // Optimize and Init clear the traces just before the call that may fail, so the first error
    // found here belongs to that call and not to an earlier step.
    const std::string traced = traces.FirstError();
    const std::string pocl = PoclCacheProblem();
    return (traced.empty() ? ResultText(result) : traced) + (pocl.empty() ? "" : "; " + pocl);
}

class OptimizeProgress : public QORComponentOptimizationCallback {
public:
    QOR_RESULT ReportProgress(qor_uint32 percent) override {
        m_line.Percent(percent);
        return QOR_OK;
    }

private:
    ProgressLine m_line;
};

// The component and its property interfaces, over a stand-in context with OpenCL.
class Host {
public:
    explicit Host(TraceCapture& traces) : m_traces(traces) {
        const QOR_RESULT result = QORCreateContext(QORContextConfig{}, &m_context);
        if (result != QOR_OK) throw ToolError("could not create the host context (" + ResultText(result) + ")");
        m_component = m_library.CreateComponent(m_context.Get());
        m_storage = QORQuery<QORPropertyStorage>(m_component.Get());
        m_descriptions = QORQuery<QORPropertyStorageEx>(m_component.Get());
        if (!m_storage || !m_descriptions) throw ToolError("the component offers no properties");
        // Names its counter groups and its folder of kernel dumps.
        Private()->SetInstanceName(kInstanceName);
    }

    // These getters lend their pointers: Host keeps the references, so a caller must not use one
    // after Host is gone.
    QORContext* Context() const { return m_context.Get(); }
    QORComponent* Component() const { return m_component.Get(); }
    QORPropertyStorage* Storage() const { return m_storage.Get(); }
    QORPropertyStorageEx* Descriptions() const { return m_descriptions.Get(); }

    qor_int64 ReadInteger(const wchar_t* name) const { return Read(name, QOR_VARIANT_INT64).int64Val; }
    bool ReadBool(const wchar_t* name) const { return Read(name, QOR_VARIANT_BOOL).boolVal; }

    // The component builds for the devices the host has opened, so OpenCL is opened first.
    void Optimize() const {
        const auto start = Clock::now();
        // Checked before OpenCL is opened, so that no time goes into building kernels that could
        // not be kept.
        const QORProgramCacheStatus cache = QORGetProgramCacheStatus();
        if (!cache.problem.empty())
            throw ToolError("cannot keep the built kernels" +
                            (cache.folder.empty() ? "" : " in " + qor_from_unicode_to_utf8(cache.folder.c_str())) +
                            ": " + qor_from_unicode_to_utf8(cache.problem.c_str()));
        m_traces.Clear();
        const QOR_RESULT opened = m_context->InitOpenCL(nullptr);
        if (opened != QOR_OK)
            throw ToolError("could not open the OpenCL device (" + StartFailure(m_traces, opened) + ")");
        QOR_RESULT result;
        {
            // The block destroys the progress display before the result is reported below.
            OptimizeProgress progress;
            result = Private()->OptimizeComponent(&progress);
        }
        if (result != QOR_OK) throw ToolError("building the kernels failed (" + ResultText(result) + ")");
        // The clock started before OpenCL was opened, so the time covers that as well as the
        // build.
        std::fprintf(stderr, "pixmill-run: kernels built in %.3f s\n",
                     std::chrono::duration<double>(Clock::now() - start).count());
    }

    void Init(const Y4mFormat& format) const {
        m_traces.Clear();
        QOR_RESULT result;
        {
            StartProgress progress;
            result = m_component->Init(QOR_SURFACE_NV12, format.width, format.height);
        }
        if (result != QOR_OK)
            throw ToolError("the component could not start (" + StartFailure(m_traces, result) + ")");
    }

    // Ends the counter groups and closes the kernel dumps.
    void Shutdown() const { m_component->Shutdown(); }

private:
    // The pointer returned is borrowed: its reference is given back at once, so callers must not
    // release it.
    QORComponentPrivate* Private() const {
        void* p = nullptr;
        if (m_component->QueryInterface(QORComponentPrivate::IID(), &p) != QOR_OK)
            throw ToolError("the component offers no private interface");
        m_component->Release();  // the reference that m_component holds keeps it
        return static_cast<QORComponentPrivate*>(p);
    }

    // Converts the value to the type asked for, so the callers can read that one member of the
    // variant without checking its type.
    QORVariant Read(const wchar_t* name, QOR_VARIANT_TYPE type) const {
        QORVariant value;
        const QOR_RESULT result = m_storage->GetProperty(name, &value);
        if (result != QOR_OK || QORVariantChangeType(&value, &value, type) != QOR_OK)
            throw ToolError("could not read the property " + qor_from_unicode_to_utf8(name) + " (" +
                            ResultText(result) + ")");
        return value;
    }

    TraceCapture& m_traces;
    ComponentLibrary m_library;  // outlives everything made by the component
    QORPtr<QORContext> m_context;
    QORPtr<QORComponent> m_component;
    QORPtr<QORPropertyStorage> m_storage;
    QORPtr<QORPropertyStorageEx> m_descriptions;
};

// True for something that exists and is neither a regular file nor a directory, such as /dev/null
// or a named pipe. A path that does not exist yet gives false, so KindOfOutput refuses a new file
// whose ending it does not know.
bool IsDevice(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// The output kind that --format or the OUTPUT's name asks for; false when
// OutputFormat decides (standard output, a device).
bool KindOfOutput(const ToolOptions& options, OutputKind* kind) {
    // The option wins over the name: with bgra here, an output called out.y4m still gets raw BGRA
    // frames.
    if (!options.format.empty()) {
        *kind = options.format == "bgra" ? OutputKind::Bgra : OutputKind::Y4m;
        return true;
    }
    const std::string& path = options.output;
    *kind = EndsWithIgnoringCase(path, ".bgra") ? OutputKind::Bgra : OutputKind::Y4m;
    if (EndsWithIgnoringCase(path, ".y4m") || EndsWithIgnoringCase(path, ".bgra")) return true;
    // The kind is Y4m at this point; RunTool changes it to Bgra later if the OutputFormat property
    // says so.
    if (path == "-" || IsDevice(path)) return false;
    throw ToolError("OUTPUT must end in .y4m or .bgra, be a device or -, or come with --format y4m|bgra");
}

// Compares names without regard to case, so "outputformat=..." counts too. When it finds one,
// RunTool leaves the property to the user, and Process checks that it fits the kind of output.
bool AssignsOutputFormat(const ToolOptions& options) {
    for (const std::string& a : options.assignments)
        if (SameIgnoringCase(ParsePropertyAssignment(a).name, "OutputFormat")) return true;
    return false;
}

// Takes outputs until the queue is empty, writing those up to the limit'th;
// returns the last result (0, 23 or 24).
QOR_RESULT Drain(QORComponent* component, FrameOutput& output, ProgressLine& progress, long framesIn,
                 long limit = std::numeric_limits<long>::max()) {
    for (;;) {
        QORData* data = nullptr;
        const QOR_RESULT result = component->QueryOutput(&data);
        QORPtr<QORData> held(data, false);
        // An output past the limit is still taken from the queue, but dropped unwritten, so that
        // the component can reach its end of stream.
        if (data && output.FramesWritten() < limit) {
            QORPtr<QORSurface> surface = QORQuery<QORSurface>(data);
            if (!surface) throw ToolError("the component returned an output that is not a surface");
            output.Write(surface.Get());
            progress.Frames(framesIn, output.FramesWritten());
        }
        // QOR_NEED_MORE_INPUT together with data means asking again, as another output may be
        // waiting. Without data the same result ends the loop, and QOR_OK ends it even with data.
        if (result == QOR_NEED_MORE_INPUT && data) continue;
        if (result == QOR_OK || result == QOR_NEED_MORE_INPUT || result == QOR_END_OF_STREAM) return result;
        // Frames are numbered from 0 and framesIn already counts the current one: after three
        // frames the message names frame 2. While the last input is being repeated, it still names
        // that input.
        throw ToolError("the component failed on frame " + std::to_string(framesIn - 1) + " (" +
                        ResultText(result) + ")");
    }
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The input stream, its header read and checked: standard input or a file,
// a regular file once for each reader taking turns.
class Input {
public:
    explicit Input(const std::string& path) {
        if (path == "-") {
            m_readers.push_back(std::make_unique<Y4mReader>(std::cin));
            return;
        }
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            throw ToolError("the input " + path + " is a directory");
        // Two readers need two streams, since each skips the other's frames and so keeps its own
        // position. Standard input, a pipe or a device can be read only once, by a single reader.
        const int opens = ReadableInTurns(path) ? kReadersInTurns : 1;
        for (int i = 0; i < opens; ++i) {
            m_files.push_back(std::make_unique<std::ifstream>(path, std::ios::binary));
            if (!*m_files.back())
                throw ToolError("could not open the input " + path + ": " + std::strerror(errno));
            m_readers.push_back(std::make_unique<Y4mReader>(*m_files.back()));
        }
    }
    const Y4mFormat& Format() const { return m_readers.front()->Format(); }
    // The pointers stay valid as long as this Input. Their number also chooses how Process works:
    // more than one means turns, one means a separate reading thread.
    std::vector<Y4mReader*> Readers() const {
        std::vector<Y4mReader*> readers;
        for (const auto& r : m_readers) readers.push_back(r.get());
        return readers;
    }

private:
    // Declared before m_readers so that the readers, which refer to these streams, are destroyed
    // first.
    std::vector<std::unique_ptr<std::ifstream>> m_files;
    std::vector<std::unique_ptr<Y4mReader>> m_readers;  // over m_files or standard input
};

void Process(const ToolOptions& options, const Host& host, OutputKind kind, const Input& input, OutputFile& out) {
    const Y4mFormat& format = input.Format();

    const qor_int64 outputFormat = host.ReadInteger(L"OutputFormat");
    // The two can differ when the user assigned OutputFormat, for instance BGRA with an output
    // called out.y4m. Caught here, the mistake costs no component start.
    if (kind == OutputKind::Y4m && outputFormat != QOR_SURFACE_NV12)
        throw ToolError("a y4m output needs OutputFormat NV12 (write .bgra for BGRA)");
    if (kind == OutputKind::Bgra && outputFormat != QOR_SURFACE_BGRA)
        throw ToolError("a .bgra output needs OutputFormat BGRA");
    const qor_int64 width = host.ReadInteger(L"OutputWidth"), height = host.ReadInteger(L"OutputHeight");
    // NV12 surfaces start at 2 x 2 (chroma is half size); 0 keeps the input's size.
    if (outputFormat == QOR_SURFACE_NV12 && (width == 1 || height == 1))
        throw ToolError(std::string("an NV12 output needs at least 2 x 2 pixels, but ") +
                        (width == 1 ? "OutputWidth" : "OutputHeight") + " is 1 (a BGRA output may be 1 pixel)");

    const auto initStart = Clock::now();
    host.Init(format);
    const double initSeconds = SecondsSince(initStart);

    const FrameAccounting accounting(format, JobSettings{host.ReadBool(L"FrameRateConversion"),
                                                         static_cast<int>(host.ReadInteger(L"DeinterlacingMode")),
                                                         host.ReadBool(L"PulldownDetectionEnable")});
    std::int64_t rateNum = 0, rateDen = 0;
    // At 24:1 with frame-rate conversion the pattern is 3, 2: five outputs for two inputs, so 24 *
    // 5 : 1 * 2 = 120:2, reduced to 60:1.
    accounting.OutputRate(&rateNum, &rateDen);
    const std::vector<Y4mReader*> readers = input.Readers();
    // Readers taking turns write their own frames' outputs in their turns.
    FrameOutput output(out.Stream(), kind, format, rateNum, rateDen, width ? static_cast<int>(width) : format.width,
                       height ? static_cast<int>(height) : format.height,
                       readers.size() > 1 ? WritingThread::Caller : WritingThread::Own);
    ProgressLine progress;
    const auto runStart = Clock::now();
    const qor_int64 duration = FrameDuration(format);
    InputSurfaces inputs(host.Context(), format);
    long framesIn = 0;
    // Needed for the repeats after the last frame. The reference also keeps Lend from handing this
    // surface out again, which would let a reader overwrite the picture before it is repeated.
    QORPtr<QORSurface> last;
    // The index sets the presentation time. A repeat passes the same surface with a higher index,
    // so its time continues where the input stopped.
    const auto submit = [&](QORSurface* surface, long index) {
        SetInputTiming(surface, format, FramePts(format, index), duration);
        const QOR_RESULT submitted = host.Component()->SubmitInput(surface);
        if (submitted != QOR_OK)
            throw ToolError("the component refused frame " + std::to_string(index) + " (" + ResultText(submitted) +
                            ")");
    };
    const auto drive = [&](const InputSlot& slot) {
        // Counted before the submit, so that the progress line and the errors in Drain include
        // this frame.
        const long index = framesIn++;
        // Replacing last drops the hold on the frame before; that surface can be lent again once
        // the component has let go of it too.
        last = QORPtr<QORSurface>(inputs.Take(slot));
        submit(last.Get(), index);
        Drain(host.Component(), output, progress, framesIn);
    };
    if (readers.size() > 1) {
        // Several threads call these two functions, but only the one that holds the turn, under
        // its lock. That is why inputs, output, last and framesIn need no lock of their own.
        DriveInTurns(readers, [&inputs] { return inputs.Lend(); }, drive);
    } else {
        // Declared after inputs, so its thread is gone before the surfaces that it fills.
        FrameReading reading(*readers.front());
        // Three slots go out at the start and one more after each frame driven, so the reader
        // keeps the same number to work with. Without these first ones, Take would have nothing to
        // wait for.
        for (std::size_t i = 0; i < kReadAhead; ++i) reading.Give(inputs.Lend());
        for (InputSlot slot; reading.Take(&slot);) {
            drive(slot);
            reading.Give(inputs.Lend());
        }
    }
    // The lagging outputs: the last input again, as the frames that follow it.
    const long outputs = accounting.JobOutputs(framesIn);
    // At 30 fps with conversion, 100 frames should give 100 * 2 + 4 = 204 outputs. The loop ends
    // there, or after lag + 1 = 5 repeats if the component gives too little, which the count check
    // below then reports. Without any input, outputs is 0 and the null last is never submitted.
    for (long index = framesIn; output.FramesWritten() < outputs && index <= framesIn + accounting.Lag(); ++index) {
        submit(last.Get(), index);
        Drain(host.Component(), output, progress, framesIn, outputs);
    }
    const QOR_RESULT ended = host.Component()->SignalEndOfInput();
    if (ended != QOR_OK) throw ToolError("the component refused the end of input (" + ResultText(ended) + ")");
    if (Drain(host.Component(), output, progress, framesIn, outputs) != QOR_END_OF_STREAM)
        throw ToolError("the component did not end the stream");
    // The frames from the input were drained without a limit, so this finds too many outputs as
    // well as too few.
    if (output.FramesWritten() != outputs)
        throw ToolError("the component gave " + std::to_string(output.FramesWritten()) + " frames of the " +
                        std::to_string(outputs) + " expected");
    // Frames may still be with the writing thread, so Finish has to come before Commit; it also
    // throws an error that stopped the writing.
    output.Finish();
    out.Commit();
    if (options.timing) {
        // Leaves out the start of the component, which is given as init, but includes finishing
        // and committing the output. The rate counts output frames: 204 written in 2 s is 102.0
        // fps.
        const double seconds = SecondsSince(runStart);
        std::fprintf(stderr, "pixmill-run: init %.3f s, %ld frames in, %ld out in %.3f s (%.1f fps)\n", initSeconds,
                     framesIn, output.FramesWritten(), seconds,
                     seconds > 0 ? output.FramesWritten() / seconds : 0.0);
    }
}

}  // namespace

void RunTool(const ToolOptions& options) {
    TraceCapture traces(options.verbose);
    bool kindKnown = false;
    OutputKind kind = OutputKind::Y4m;
    std::unique_ptr<Input> input;
    std::unique_ptr<OutputFile> out;
    // The name is checked first, then the input is opened, and only then the output, so a wrong
    // name or an unreadable input fails before the output is touched.
    if (!options.listProperties && !options.input.empty()) {
        kindKnown = KindOfOutput(options, &kind);
        input = std::make_unique<Input>(options.input);
        out = std::make_unique<OutputFile>(options.output);
    }
    // Unpinned, PoCL's threads run short kernels at half their rate in some
    // runs; pinned, beside CPUs left to the tool's threads, they run them
    // steadily faster while no other work wants the CPUs; fewer than the
    // CPUs, as each launch wakes them all (bench/README.md).
    PlaceDeviceThreads();
    Host host(traces);
    if (options.listProperties) {
        PrintProperties(host.Descriptions(), std::cout);
        return;
    }
    // Standard output and devices are left out: there the property decides the kind, not the other
    // way round.
    if (kindKnown && !AssignsOutputFormat(options))
        SetPropertyFromText(host.Storage(), host.Descriptions(),
                            {"OutputFormat", kind == OutputKind::Bgra ? "BGRA" : "NV12"});
    // Applied in the order given, after the output format derived from the name.
    for (const std::string& a : options.assignments)
        SetPropertyFromText(host.Storage(), host.Descriptions(), ParsePropertyAssignment(a));
    if (options.optimize) host.Optimize();
    // Without an input, the run ends after the assignments and any kernel build.
    if (!input) return;
    if (!kindKnown && host.ReadInteger(L"OutputFormat") == QOR_SURFACE_BGRA) kind = OutputKind::Bgra;
    const JobReports reports(host.ReadBool(L"ProfileDevice") || host.ReadBool(L"ProfileProcessor"),
                             host.ReadBool(L"DumpKernels"), kInstanceName);
    Process(options, host, kind, *input, *out);
    // Must come before Finish: the counter groups and kernel dumps that the reports cover are
    // complete only once the component has shut down.
    host.Shutdown();
    reports.Finish();
}

}  // namespace pixmill_run
