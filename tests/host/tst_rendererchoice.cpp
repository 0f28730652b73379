/*
 * Checks how the program decides between software and GPU drawing, without a window or a real
 * OpenGL probe. chooseRenderer() takes the probe as a callable, so the tests hand it renderer
 * names as plain text and count how often it is asked. Together they fix the order: a forced
 * choice first, then the value of Qt's own variable, then the probe. The later tests cover how a
 * name, the command line or PELMAR_RENDERER becomes that forced choice, with an empty optional
 * meaning automatic.
 */
#include "host/HostOptions.h"
#include "host/RendererChoice.h"

#include <QTest>

using pelmar::HostOptions;
using pelmar::Renderer;

// Needed for the optional to be used as a test data column.
Q_DECLARE_METATYPE(std::optional<Renderer>)

namespace {
const std::optional<Renderer> automatic;
} // namespace

class RendererChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void probedRendererDecides_data()
    {
        QTest::addColumn<std::optional<QString>>("glRenderer");
        QTest::addColumn<Renderer>("expected");
        // An empty optional means the probe found no OpenGL, which is different from a renderer
        // with an unknown name.
        QTest::newRow("no OpenGL at all") << std::optional<QString>() << Renderer::Software;
        QTest::newRow("llvmpipe") << std::optional<QString>(QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"))
                                  << Renderer::Software;
        QTest::newRow("softpipe") << std::optional<QString>(QStringLiteral("softpipe")) << Renderer::Software;
        QTest::newRow("swrast") << std::optional<QString>(QStringLiteral("Mesa DRI swrast")) << Renderer::Software;
        QTest::newRow("Windows without a driver") << std::optional<QString>(QStringLiteral("GDI Generic"))
                                                  << Renderer::Software;
        QTest::newRow("Windows basic render driver")
            << std::optional<QString>(QStringLiteral("Microsoft Basic Render Driver")) << Renderer::Software;
        QTest::newRow("Intel") << std::optional<QString>(QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"))
                               << Renderer::Gpu;
        // This name contains "LLVM" although it belongs to a real GPU, so matching on that word
        // alone would wrongly choose software here. The llvmpipe row has to be told apart by more
        // than that.
        QTest::newRow("AMD") << std::optional<QString>(QStringLiteral("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15)"))
                             << Renderer::Gpu;
        QTest::newRow("NVIDIA") << std::optional<QString>(QStringLiteral("NVIDIA GeForce GTX 1060/PCIe/SSE2"))
                                << Renderer::Gpu;
    }

    void probedRendererDecides()
    {
        QFETCH(std::optional<QString>, glRenderer);
        QFETCH(Renderer, expected);
        // No forced choice and no value for Qt's variable, so only the probe is left to decide.
        const pelmar::RendererChoice choice
            = pelmar::chooseRenderer(automatic, QString(), [&] { return glRenderer; });
        QCOMPARE(choice.renderer, expected);
        QVERIFY(!choice.reason.isEmpty());
        // The reason must quote the probed name. The check is skipped for the empty optional,
        // which must not be dereferenced.
        if (glRenderer)
            QVERIFY2(choice.reason.contains(*glRenderer), qPrintable(choice.reason));
    }

    void aForcedChoiceNeedsNoProbe_data()
    {
        QTest::addColumn<Renderer>("forced");
        QTest::addColumn<QString>("probeAnswer");
        // In both rows the probe would answer the opposite of the forced choice, so using its
        // answer would change the result.
        QTest::newRow("software on a GPU") << Renderer::Software << QStringLiteral("NVIDIA GeForce GTX 1060");
        QTest::newRow("gpu on llvmpipe") << Renderer::Gpu << QStringLiteral("llvmpipe");
    }

    void aForcedChoiceNeedsNoProbe()
    {
        QFETCH(Renderer, forced);
        QFETCH(QString, probeAnswer);
        int probes = 0;
        const auto probe = [&]() -> std::optional<QString> {
            ++probes;
            return probeAnswer;
        };
        QCOMPARE(pelmar::chooseRenderer(forced, QString(), probe).renderer, forced);
        // The option also wins over Qt's own variable.
        QCOMPARE(pelmar::chooseRenderer(forced, QStringLiteral("software"), probe).renderer, forced);
        // Covers both calls above: neither may run the probe, not even to fill in the reason.
        QCOMPARE(probes, 0);
    }

    void qtsOwnVariableStands()
    {
        int probes = 0;
        const auto probe = [&]() -> std::optional<QString> {
            ++probes;
            return QStringLiteral("NVIDIA GeForce GTX 1060");
        };
        // The probe offers a GPU, so getting software shows that the variable decided.
        QCOMPARE(pelmar::chooseRenderer(automatic, QStringLiteral("software"), probe).renderer, Renderer::Software);
        // Here variable and probe agree on the GPU, so only the probe count below shows which of
        // them decided.
        QCOMPARE(pelmar::chooseRenderer(automatic, QStringLiteral("rhi"), probe).renderer, Renderer::Gpu);
        QCOMPARE(probes, 0);
    }

    void rendererNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<std::optional<Renderer>>("expected");
        QTest::newRow("empty") << QString() << true << automatic;
        QTest::newRow("auto") << QStringLiteral("auto") << true << automatic;
        QTest::newRow("software") << QStringLiteral("software") << true << std::optional(Renderer::Software);
        // Surrounding spaces and letter case are ignored: " Software " is read as "software".
        QTest::newRow("Software, spaced") << QStringLiteral(" Software ") << true
                                          << std::optional(Renderer::Software);
        QTest::newRow("gpu") << QStringLiteral("gpu") << true << std::optional(Renderer::Gpu);
        QTest::newRow("opengl") << QStringLiteral("opengl") << true << std::optional(Renderer::Gpu);
        QTest::newRow("unknown") << QStringLiteral("vulkan-ish") << false << automatic;
    }

    void rendererNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QFETCH(std::optional<Renderer>, expected);
        const pelmar::RendererRequest parsed = pelmar::parseRendererName(name);
        QCOMPARE(parsed.valid, valid);
        // For an invalid name the renderer is left unchecked, so callers should look at valid
        // first.
        if (valid)
            QCOMPARE(parsed.renderer, expected);
    }

    void commandLineAndVariableForceTheRenderer()
    {
        // Clears a value inherited from the shell that runs the test, which would otherwise force
        // a renderer in the first checks.
        qunsetenv("PELMAR_RENDERER");
        // The first list entry is the program name, as in argv, so this is a start without
        // options.
        QCOMPARE(HostOptions::parse({QStringLiteral("pelmar")}).renderer, automatic);
        QCOMPARE(HostOptions::parse({QStringLiteral("pelmar"), QStringLiteral("--renderer"), QStringLiteral("gpu")})
                     .renderer,
                 std::optional(Renderer::Gpu));

        qputenv("PELMAR_RENDERER", "software");
        QCOMPARE(HostOptions::parse({QStringLiteral("pelmar")}).renderer, std::optional(Renderer::Software));
        // The command line wins over the variable.
        QCOMPARE(HostOptions::parse({QStringLiteral("pelmar"), QStringLiteral("--renderer=gpu")}).renderer,
                 std::optional(Renderer::Gpu));
        // Removed again so that the last case depends on the command line alone.
        qunsetenv("PELMAR_RENDERER");

        const HostOptions wrong
            = HostOptions::parse({QStringLiteral("pelmar"), QStringLiteral("--renderer"), QStringLiteral("fast")});
        // parse() reports a wrong name through exitCode and returns, leaving it to the caller to
        // end the program with status 1.
        QCOMPARE(wrong.exitCode, std::optional(1));
    }
};

QTEST_GUILESS_MAIN(RendererChoiceTest)
#include "tst_rendererchoice.moc"
