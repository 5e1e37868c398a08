#!/usr/bin/env python3
"""Writes training samples for the compression dictionaries.

Each kind of data the system compresses with a dictionary gets its own folder of samples, written
in the byte form the compressors see: value trees in JUCE's binary stream form and scripts as
UTF-8 text with a terminating zero byte. The content is made up but shaped like real projects:
module trees, interface scripts, DSP networks, user presets and sample maps.

    generate_samples.py <output folder> [--seed N]
"""

import argparse
import random
import struct
from pathlib import Path

# ---------------------------------------------------------------------------------------------
# JUCE value-tree stream form


def compressed_int(value):
    magnitude = abs(value)
    body = b""
    while magnitude > 0:
        body += bytes([magnitude & 0xFF])
        magnitude >>= 8
    head = len(body) | (0x80 if value < 0 else 0)
    return bytes([head]) + body


def text(value):
    return value.encode("utf-8") + b"\0"


def var(value):
    if isinstance(value, bool):
        return compressed_int(1) + bytes([2 if value else 3])
    if isinstance(value, Int64):
        return compressed_int(9) + b"\x06" + struct.pack("<q", value.value)
    if isinstance(value, int):
        return compressed_int(5) + b"\x01" + struct.pack("<i", value)
    if isinstance(value, float):
        return compressed_int(9) + b"\x04" + struct.pack("<d", value)
    data = text(str(value))
    return compressed_int(len(data) + 1) + b"\x05" + data


class Int64:
    def __init__(self, value):
        self.value = value


class Tree:
    def __init__(self, type_name, properties=None, children=None):
        self.type_name = type_name
        self.properties = list((properties or {}).items())
        self.children = list(children or [])

    def add(self, child):
        self.children.append(child)
        return child

    def to_bytes(self):
        out = bytearray(text(self.type_name))
        out += compressed_int(len(self.properties))
        for name, value in self.properties:
            out += text(name) + var(value)
        out += compressed_int(len(self.children))
        for child in self.children:
            out += child.to_bytes()
        return bytes(out)


# ---------------------------------------------------------------------------------------------
# Shared vocabulary

WORDS = ("Bass Lead Pad Keys Strings Brass Choir Pluck Arp Drone Kick Snare Hat Tom Perc Bell "
         "Glass Warm Dark Bright Soft Hard Wide Deep Air Tape Vintage Modern Clean Dirty Sub "
         "Low Mid High Main Aux Dry Wet Room Hall Plate Echo").split()
NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
COLOURS = ["4278190080", "4294967295", "4281019179", "4280339679", "4292926663", "3808428032",
           "2164260863", "1962934271", "4285887861", "16777215", "0", "1514537"]
FONTS = ["Avenir Next", "Default", "Oxygen", "Source Code Pro", "Inter"]


def name(rng, words=2, sep=" "):
    return sep.join(rng.choice(WORDS) for _ in range(words))


def identifier(rng):
    return "".join(w for w in (rng.choice(WORDS) for _ in range(rng.randint(1, 3))))


def number(rng, low, high, digits=None):
    value = rng.uniform(low, high)
    return round(value, digits) if digits is not None else value


# ---------------------------------------------------------------------------------------------
# Scripts

CALLBACKS = [("onNoteOn", ""), ("onNoteOff", ""), ("onController", ""), ("onTimer", ""),
             ("onControl", "number, value")]
COMPONENT_TYPES = ["Knob", "Slider", "Button", "ComboBox", "Label", "Panel", "Image"]


def script(rng):
    lines = []
    width, height = rng.choice([(730, 450), (600, 400), (900, 600), (1000, 650), (500, 300)])
    lines.append(f"Content.makeFrontInterface({width}, {height});")
    lines.append("")
    controls = [identifier(rng) for _ in range(rng.randint(2, 12))]
    effect = identifier(rng) + str(rng.randint(1, 9))
    for control in controls:
        lines.append(f'const var {control} = Content.getComponent("{control}");')
    for control in controls:
        lines.append(f'const var {control}Value = Content.getComponent("{control}Value");')
    lines.append(f'const var {effect} = Synth.getEffect("{effect}");')
    if rng.random() < 0.5:
        lines.append(f'const var Sampler{rng.randint(1, 4)} = Synth.getSampler("Sampler{rng.randint(1, 4)}");')
    lines.append("")
    for index, control in enumerate(controls):
        decimals = rng.choice([0, 1, 2])
        suffix = rng.choice(['', '"db"', '"ms"', '"%"', '"Hz"'])
        label = f'Engine.doubleToString(value, {decimals})' + (f' + {suffix}' if suffix else '')
        lines.append(f"inline function on{control}Control(component, value)")
        lines.append("{")
        lines.append(f"    local text = {label};")
        lines.append(f"    {effect}.setAttribute({index}, value);")
        lines.append(f'    {control}Value.set("text", text);')
        if rng.random() < 0.3:
            lines.append(f'    Console.print("{control}: " + text);')
        lines.append("};")
        lines.append("")
        lines.append(f"{control}.setControlCallback(on{control}Control);")
        lines.append("")
    if rng.random() < 0.4:
        panel = identifier(rng)
        lines += [f'const var {panel} = Content.getComponent("{panel}");',
                  f"{panel}.setPaintRoutine(function(g)",
                  "{",
                  "    g.fillAll(" + rng.choice(["0xFF171C29", "0xFF222222", 'this.get("bgColour")']) + ");",
                  f'    g.setColour(Colours.withAlpha(Colours.white, {number(rng, 0, 1, 2)}));',
                  f'    g.setFont("{rng.choice(FONTS)}", {rng.randint(10, 24)});',
                  '    g.drawAlignedText(this.get("text"), this.getLocalBounds(0), "centred");',
                  "});", ""]
    if rng.random() < 0.3:
        lines += ["Synth.startTimer(" + str(number(rng, 0.02, 0.5, 2)) + ");", ""]
    if rng.random() < 0.3:
        lines += ["namespace " + identifier(rng), "{",
                  "    reg counter = 0;",
                  "    inline function reset()", "    {", "        counter = 0;", "    }", "}", ""]
    for callback, arguments in CALLBACKS:
        lines.append(f"function {callback}({arguments})")
        lines.append("{")
        if callback == "onNoteOn" and rng.random() < 0.4:
            lines.append("    Message.setVelocity(Math.min(127, Message.getVelocity() + 10));")
        if callback == "onTimer" and rng.random() < 0.4:
            lines.append(f'    {controls[0]}Value.set("text", Engine.getUptime());')
        lines.append("	")
        lines.append("}")
        lines.append(" ")
    separator = "\r\n" if rng.random() < 0.3 else "\n"
    return separator.join(lines)


def dsp_script(rng):
    parts = ["function prepareToPlay(sampleRate, blockSize)", "{", "	", "}",
             "function processBlock(channels)", "{", "	", "}",
             "function onControl(number, value)", "{", "	", "}"]
    if rng.random() < 0.5:
        parts[6] = "    for (s in channels[0]) s *= " + str(number(rng, 0, 1, 2)) + ";"
    return "\n".join(parts)


# ---------------------------------------------------------------------------------------------
# Module trees

MODULE_ATTRIBUTES = {
    "SynthChain": [("Gain", 1.0), ("Balance", 0.0), ("VoiceLimit", 64.0), ("KillFadeTime", 20.0),
                   ("IconColour", "0"), ("packageName", "")],
    "AudioLooper": [("Gain", 1.0), ("Balance", 0.0), ("VoiceLimit", 256.0), ("KillFadeTime", 20.0),
                    ("IconColour", "0"), ("SyncMode", 1.0), ("PitchTracking", 0.0),
                    ("LoopEnabled", 1.0), ("RootNote", 64.0), ("SampleStartMod", 0.0),
                    ("Reversed", 0.0)],
    "SineSynth": [("Gain", 1.0), ("Balance", 0.0), ("VoiceLimit", 256.0), ("KillFadeTime", 20.0),
                  ("IconColour", "0"), ("OctaveTranspose", 0.0), ("SemiTones", 0.0),
                  ("UseFreqRatio", 0.0), ("CoarseFreqRatio", 1.0), ("FineFreqRatio", 0.0),
                  ("SaturationAmount", 0.0)],
    "StreamingSampler": [("Gain", 1.0), ("Balance", 0.0), ("VoiceLimit", 256.0),
                         ("KillFadeTime", 20.0), ("IconColour", "0"), ("PreloadSize", 8192.0),
                         ("BufferSize", 4096.0), ("VoiceAmount", 256.0), ("SamplerRepeatMode", 3.0),
                         ("RRGroupAmount", 1.0), ("PitchTracking", 1.0), ("OneShot", 0.0),
                         ("CrossfadeGroups", 0.0), ("Purged", 0.0), ("Reversed", 0.0),
                         ("NumChannels", 1), ("UseStaticMatrix", 0.0), ("Group0Table", ""),
                         ("SampleMapID", "")],
    "WaveSynth": [("Gain", 1.0), ("Balance", 0.0), ("VoiceLimit", 256.0), ("KillFadeTime", 20.0),
                  ("IconColour", "0"), ("OctaveTranspose1", 0.0), ("WaveForm1", 1.0),
                  ("Detune1", 0.0), ("Pan1", 0.0), ("OctaveTranspose2", 0.0), ("WaveForm2", 1.0),
                  ("Detune2", 0.0), ("Pan2", 0.0), ("Mix", 0.5), ("EnableSecondOscillator", 1.0)],
    "SimpleEnvelope": [("Monophonic", 0.0), ("Retrigger", 1.0), ("Intensity", 1.0),
                       ("Attack", 0.0), ("Release", 20000.0), ("LinearMode", 1.0)],
    "AHDSR": [("Monophonic", 0.0), ("Retrigger", 1.0), ("Intensity", 1.0), ("AttackCurve", 0.0),
              ("DecayCurve", 0.0), ("Attack", 5.0), ("AttackLevel", 0.0), ("Hold", 10.0),
              ("Decay", 300.0), ("Sustain", -100.0), ("Release", 20.0), ("EcoMode", 1.0)],
    "LFO": [("Intensity", 1.0), ("Frequency", 3.0), ("FadeIn", 1000.0), ("WaveFormType", 1.0),
            ("Legato", 1.0), ("TempoSync", 0.0), ("SmoothingTime", 5.0), ("NumSteps", 16.0),
            ("LoopEnabled", 1.0), ("PhaseOffset", 0.0), ("SyncToMasterClock", 0.0)],
    "Velocity": [("Intensity", 1.0), ("UseTable", 0.0), ("Inverted", 0.0), ("DecibelMode", 0.0)],
    "SimpleGain": [("Gain", 0.0), ("Delay", 0.0), ("Width", 100.0), ("Balance", 0.0),
                   ("InvertPolarity", 0.0)],
    "PolyphonicFilter": [("Gain", 0.0), ("Frequency", 20000.0), ("Q", 1.0), ("Mode", 6.0),
                         ("Quality", 0.0), ("BipolarIntensity", 0.0)],
    "SimpleReverb": [("RoomSize", 0.8), ("Damping", 0.6), ("WetLevel", 0.2), ("DryLevel", 0.8),
                     ("Width", 0.8), ("FreezeMode", 0.1)],
    "Delay": [("DelayTimeLeft", 300.0), ("DelayTimeRight", 250.0), ("FeedbackLeft", 0.3),
              ("FeedbackRight", 0.3), ("LowPassFreq", 20000.0), ("HiPassFreq", 40.0), ("Mix", 0.2),
              ("TempoSync", 1.0)],
    "Analyser": [("BufferSize", 8192.0), ("PreviewType", 4.0)],
    "ScriptFX": [("NumFilters", 1)],
    "Dynamics": [("GateEnabled", 0.0), ("GateThreshold", -100.0), ("CompressorEnabled", 1.0),
                 ("CompressorThreshold", -12.0), ("CompressorRatio", 4.0),
                 ("CompressorAttack", 10.0), ("CompressorRelease", 100.0),
                 ("LimiterEnabled", 0.0)],
    "Transposer": [("TransposeAmount", 0)],
    "ScriptProcessor": [],
    "Arpeggiator": [],
}
GENERATORS = ["AudioLooper", "SineSynth", "StreamingSampler", "WaveSynth"]
MODULATORS = ["SimpleEnvelope", "AHDSR", "LFO", "Velocity"]
EFFECTS = ["SimpleGain", "PolyphonicFilter", "SimpleReverb", "Delay", "Analyser", "ScriptFX",
           "Dynamics"]


def editor_states(rng, script_processor=False):
    states = {"BodyShown": rng.choice(["1", "0"]), "Visible": rng.choice(["1", "0"]),
              "Solo": "0"}
    if rng.random() < 0.4:
        states["Folded"] = "1"
    if script_processor:
        states["contentShown"] = "1"
        states["onInitOpen"] = "1"
    return Tree("EditorStates", states)


def jitter(rng, value):
    if isinstance(value, float) and rng.random() < 0.5:
        return round(value * rng.choice([0.0, 0.25, 0.5, 1.0, 2.0]) + rng.choice([0.0, 1.0]), 2)
    return value


def routing_matrix(rng, channels):
    props = {"NumSourceChannels": channels}
    for channel in range(channels):
        props[f"Channel{channel}"] = channel if rng.random() < 0.8 else -1
        props[f"Send{channel}"] = -1
    return Tree("RoutingMatrix", props)


def processor(rng, type_name, module_id, children=(), extra=None):
    props = {"Type": type_name, "ID": module_id, "Bypassed": rng.random() < 0.1}
    for key, value in MODULE_ATTRIBUTES.get(type_name, []):
        props[key] = jitter(rng, value)
    if extra:
        props.update(extra)
    tree = Tree("Processor", props)
    tree.add(editor_states(rng, type_name in ("ScriptProcessor", "ScriptFX")))
    chain = tree.add(Tree("ChildProcessors"))
    for child in children:
        chain.add(child)
    return tree


def modulator_chain(rng, chain_id, depth, intensity=1.0):
    children = []
    if depth > 0:
        for index in range(rng.randint(0, 2)):
            kind = rng.choice(MODULATORS)
            inner = [modulator_chain(rng, "Attack Time Modulation", 0)] if kind == "SimpleEnvelope" else []
            children.append(processor(rng, kind, f"{kind}{index + 1}", inner))
    return processor(rng, "ModulatorChain", chain_id, children, {"Intensity": intensity})


def content_tree(rng, controls):
    content = Tree("Content")
    for control in controls:
        content.add(Tree("Control", {"type": rng.choice(["ScriptSlider", "ScriptButton", "ScriptComboBox"]),
                                     "id": control, "value": number(rng, -100, 300)}))
    return content


def ui_data(rng, controls):
    properties = Tree("ContentProperties", {"DeviceType": "Desktop"})
    for control in controls:
        props = {"type": "Script" + rng.choice(["Slider", "Label", "Button", "Panel", "Image"]),
                 "id": control, "x": float(rng.randint(0, 700)), "y": float(rng.randint(0, 400)),
                 "width": float(rng.choice([64, 128, 50, 70])), "height": float(rng.choice([64, 20, 32]))}
        for key in rng.sample(["bgColour", "itemColour", "itemColour2", "textColour"], rng.randint(0, 4)):
            props[key] = rng.choice(COLOURS)
        if rng.random() < 0.5:
            props.update({"fontName": rng.choice(FONTS), "fontSize": float(rng.randint(10, 26)),
                          "alignment": rng.choice(["right", "left", "centred"])})
        if rng.random() < 0.3:
            props["filmstripImage"] = "{PROJECT_FOLDER}" + identifier(rng).lower() + ".png"
            props["numStrips"] = 64.0
        if rng.random() < 0.3:
            props.update({"isPluginParameter": "1", "pluginParameterName": control})
        properties.add(Tree("Component", props))
    return Tree("UIData", {}, [properties])


def module_tree(rng):
    controls = [identifier(rng) for _ in range(rng.randint(2, 12))]
    interface = processor(rng, "ScriptProcessor", "Interface", extra={"Script": script(rng)})
    interface.add(content_tree(rng, controls))
    interface.add(ui_data(rng, controls))
    midi = processor(rng, "MidiProcessorChain", "Midi Processor", [interface])

    effects = []
    for index in range(rng.randint(0, 4)):
        kind = rng.choice(EFFECTS)
        extra = {"Script": dsp_script(rng)} if kind == "ScriptFX" else None
        effect = processor(rng, kind, identifier(rng) + str(index + 1), extra=extra)
        if kind in ("Analyser", "ScriptFX"):
            effect.add(routing_matrix(rng, rng.choice([2, 4])))
        if kind == "ScriptFX":
            effect.add(Tree("Content"))
            effect.add(Tree("Networks", {}, [Tree("Network", {"ID": identifier(rng), "Version": "0.0.0"})]))
        effects.append(effect)

    children = [midi, modulator_chain(rng, "GainModulation", 1),
                modulator_chain(rng, "PitchModulation", 1, 0.0),
                processor(rng, "EffectChain", "FX", effects)]
    for index in range(rng.randint(1, 5)):
        kind = rng.choice(GENERATORS)
        extra = {}
        if kind == "AudioLooper":
            length = rng.randint(0, 20000000)
            extra = {"FileName": f"/Users/{identifier(rng).lower()}/Music/{name(rng, 2, '_')}.wav",
                     "min": 0, "max": length, "loopStart": 0, "loopEnd": length}
        generator = processor(rng, kind, f"{name(rng, 1)} {index + 1}", [
            processor(rng, "MidiProcessorChain", "Midi Processor"),
            modulator_chain(rng, "GainModulation", 2),
            modulator_chain(rng, "PitchModulation", 1, 0.0),
            processor(rng, "EffectChain", "FX", [processor(rng, rng.choice(EFFECTS), f"Effect{index + 1}")]
                      if rng.random() < 0.5 else [])], extra)
        generator.add(routing_matrix(rng, 2))
        children.append(generator)

    root = processor(rng, "SynthChain", identifier(rng).lower(), children)
    root.add(routing_matrix(rng, rng.choice([2, 4])))
    macros = root.add(Tree("macro_controls"))
    for index in range(8):
        macros.add(Tree("macro", {"name": f"Macro {index + 1}", "value": 0.0, "midi_cc": -1}))
    root.add(Tree("MidiAutomation"))
    root.add(Tree("MPEData", {"Enabled": rng.random() < 0.1}))
    return root


# ---------------------------------------------------------------------------------------------
# External files and DSP networks

NODE_PATHS = ["container.chain", "container.split", "container.multi", "container.modchain",
              "filters.svf_eq", "filters.one_pole", "filters.ladder", "jdsp.jlinkwitzriley",
              "jdsp.jcompressor", "core.gain", "core.oscillator", "core.peak", "math.mul",
              "control.pma", "control.xfader", "fx.reverb", "fx.sampleandhold"]


def parameter(rng, parameter_id, automated=False):
    low = rng.choice([0.0, -100.0, 20.0, 1.0])
    props = {"ID": parameter_id, "MinValue": low, "MaxValue": low + rng.choice([1.0, 100.0, 300.0, 20000.0]),
             "StepSize": rng.choice([0.0, 0.1, 1.0]), "SkewFactor": rng.uniform(0.2, 5.5)}
    if automated:
        props["Automated"] = "1"
    else:
        props["Value"] = number(rng, 0, 1000, rng.choice([None, 1, 2]))
    return Tree("Parameter", props)


def node(rng, depth, used_ids):
    path = rng.choice(NODE_PATHS[:4] if depth < 2 else NODE_PATHS)
    base = path.split(".")[1]
    node_id = base
    counter = 1
    while node_id in used_ids:
        counter += 1
        node_id = f"{base}{counter}"
    used_ids.add(node_id)
    props = {"ID": node_id, "FactoryPath": path, "Bypassed": "0"}
    if rng.random() < 0.3:
        props["NodeColour"] = rng.choice(["4284056498", "4288243600", "4284979576", "4286867353"])
    if rng.random() < 0.2:
        props["Folded"] = "1"
    tree = Tree("Node", props)
    if path.startswith("container") and depth < 4:
        nodes = tree.add(Tree("Nodes"))
        for _ in range(rng.randint(1, 4)):
            nodes.add(node(rng, depth + 1, used_ids))
    parameters = tree.add(Tree("Parameters"))
    for parameter_id in rng.sample(["Frequency", "Q", "Gain", "Smoothing", "Mode", "Enabled", "Threshold",
                                    "Ratio", "Attack", "Release", "Type", "Value"], rng.randint(0, 5)):
        p = parameters.add(parameter(rng, parameter_id, rng.random() < 0.3))
        if rng.random() < 0.2:
            connections = p.add(Tree("Connections"))
            for _ in range(rng.randint(1, 3)):
                connections.add(Tree("Connection", {"NodeId": rng.choice(sorted(used_ids)),
                                                    "ParameterId": parameter_id}))
    if path.startswith("filters") or path == "jdsp.jlinkwitzriley":
        tree.add(Tree("ComplexData", {}, [Tree("Filters", {}, [Tree("Filter", {"Index": rng.choice(["0", "-1"])})])]))
    if path == "jdsp.jcompressor":
        tree.add(Tree("ComplexData", {}, [Tree("DisplayBuffers", {}, [Tree("DisplayBuffer", {"Index": "-1"})])]))
    return tree


def network(rng):
    network_id = identifier(rng)
    root = node(rng, 0, set())
    root.properties[0] = ("ID", network_id)
    return Tree("Network", {"ID": network_id, "Version": "0.0.0"}, [root])


def external_files(rng):
    tree = Tree("ExternalFiles")
    scripts = tree.add(Tree("ExternalScripts"))
    for _ in range(rng.randint(0, 2)):
        scripts.add(Tree("Script", {"FileName": identifier(rng) + ".js", "Content": script(rng)}))
    tree.add(Tree("CustomFonts"))
    tree.add(Tree("MarkdownDocs"))
    networks = tree.add(Tree("Networks"))
    for _ in range(rng.randint(1, 2)):
        networks.add(network(rng))
    tree.add(Tree("WebViewResources"))
    tree.add(Tree("DefaultPreset"))
    return tree


# ---------------------------------------------------------------------------------------------
# User presets


def preset(rng, controls):
    tree = Tree("Preset", {"Version": rng.choice(["1.0.0", "1.0.1", "1.2.0", "2.0.0"])})
    if rng.random() < 0.5:
        tree.properties.append(("Tags", ", ".join(rng.sample(WORDS, rng.randint(1, 3)))))
    content = tree.add(Tree("Content"))
    for control, kind in controls:
        value = float(rng.randint(0, 1)) if kind == "ScriptButton" else number(rng, -100, 300)
        content.add(Tree("Control", {"type": kind, "id": control, "value": value}))
    modules = tree.add(Tree("Modules"))
    if rng.random() < 0.3:
        modules.add(Tree("Module", {"ID": identifier(rng), "Bypassed": False}))
    automation = tree.add(Tree("MidiAutomation"))
    for control, _ in rng.sample(controls, min(len(controls), rng.randint(0, 3))):
        automation.add(Tree("Controller", {"Controller": rng.randint(1, 127), "Processor": "Interface",
                                           "MacroIndex": -1, "Start": 0.0, "End": 1.0,
                                           "FullStart": 0.0, "FullEnd": 1.0, "Skew": 1.0,
                                           "Interval": 0.01, "Attribute": control, "Inverted": False}))
    tree.add(Tree("MPEData", {"Enabled": False}))
    return tree


def user_presets(rng):
    controls = [(identifier(rng), rng.choice(["ScriptSlider", "ScriptSlider", "ScriptButton", "ScriptComboBox"]))
                for _ in range(rng.randint(3, 30))]
    root = Tree("UserPresets")

    def fill(folder, depth):
        for _ in range(rng.randint(1, 6)):
            if depth < 2 and rng.random() < 0.35:
                sub = folder.add(Tree("Directory", {"FileName": name(rng, 1), "isDirectory": True}))
                fill(sub, depth + 1)
            else:
                entry = folder.add(Tree("PresetFile", {"FileName": name(rng, rng.randint(1, 3))}))
                entry.add(preset(rng, controls))

    if rng.random() < 0.05:
        return root
    fill(root, 0)
    return root


# ---------------------------------------------------------------------------------------------
# Sample maps


def sample_map(rng):
    instrument = name(rng, 1)
    map_id = f"{instrument}_{rng.choice(['Sustain', 'Staccato', 'Release', 'Legato', 'Hits'])}"
    groups = rng.choice([1, 1, 2, 3, 4])
    mics = rng.choice(["", "Close;", "Close;Room;", "Close;OH;Room;"])
    root = Tree("samplemap", {"ID": map_id, "Version": rng.choice([2, 3]), "RRGroupAmount": groups,
                              "MicPositions": mics, "SaveMode": rng.choice([0, 2]),
                              "CrossfadeGamma": 1.0})
    low, high = sorted(rng.sample(range(21, 109), 2))
    step = rng.choice([1, 2, 3, 4, 6, 12])
    layers = rng.choice([1, 2, 3, 4, 5, 8])
    extension = rng.choice([".wav", ".aif", ".wav"])
    for root_note in range(low, high + 1, step):
        for layer in range(layers):
            for group in range(1, groups + 1):
                low_velocity = layer * 128 // layers
                high_velocity = (layer + 1) * 128 // layers - 1
                note_name = f"{NOTE_NAMES[root_note % 12]}{root_note // 12 - 2}"
                length = rng.randint(20000, 900000)
                props = {"FileName": "{PROJECT_FOLDER}" + f"{instrument}/{map_id}_{note_name}_v{layer + 1}_rr{group}{extension}",
                         "Root": root_note, "LoKey": root_note, "HiKey": min(127, root_note + step - 1),
                         "LoVel": low_velocity, "HiVel": high_velocity, "RRGroup": group}
                if rng.random() < 0.4:
                    props["Volume"] = number(rng, -6, 0, 2)
                if rng.random() < 0.2:
                    props["Pan"] = rng.randint(-20, 20)
                if rng.random() < 0.2:
                    props["Pitch"] = rng.randint(-30, 30)
                if rng.random() < 0.5:
                    props["SampleStart"] = rng.randint(0, 3000)
                    props["SampleEnd"] = length
                if rng.random() < 0.3:
                    props.update({"LoopEnabled": 1, "LoopStart": length // 3, "LoopEnd": length - 100,
                                  "LoopXFade": rng.choice([0, 1024, 4096])})
                if rng.random() < 0.3:
                    props["Normalized"] = 1
                    props["NormalizedPeak"] = number(rng, 0.1, 1.0)
                if rng.random() < 0.1:
                    props["MonolithOffset"] = Int64(rng.randint(0, 2 ** 33))
                    props["MonolithLength"] = length
                props["SampleState"] = 0
                root.add(Tree("sample", props))
    return root


# ---------------------------------------------------------------------------------------------

KINDS = {
    "preset": (1200, lambda rng: module_tree(rng).to_bytes()),
    "javascript": (1500, lambda rng: external_files(rng).to_bytes() if rng.random() < 0.4 else text(script(rng))),
    "user_preset": (1500, lambda rng: user_presets(rng).to_bytes()),
    "sample_map": (1200, lambda rng: sample_map(rng).to_bytes()),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", type=Path)
    parser.add_argument("--seed", type=int, default=20230517)
    arguments = parser.parse_args()

    for kind, (count, make) in KINDS.items():
        rng = random.Random(f"{arguments.seed}-{kind}")
        folder = arguments.output / kind
        folder.mkdir(parents=True, exist_ok=True)
        for index in range(count):
            (folder / f"{index:05d}.bin").write_bytes(make(rng))


if __name__ == "__main__":
    main()
