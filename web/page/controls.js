// The page's controls. Each one edits the text of one vorlane-render flag; the renderer's own
// parsing, in the worker, decides what the text means, so a control never checks a value itself.
// The ring's controls are built from the parameters that the module declares, with their
// allowed ranges on the numeric fields and their slider ranges on the sliders.
"use strict";

var VorlaneControls = (function () {
  // The flag of each declared parameter, by its index in the module's parameter array.
  const kParameterFlags = [null, "center", "width", "height", "thickness", "softness", "inside", "outside", "composite"];
  const kLabels = { center: "Centre" };

  function element(tag, attributes, children) {
    const e = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) e.setAttribute(name, value);
    for (const child of children || []) e.append(child);
    return e;
  }

  function row(label, id, control) {
    return element("div", { class: "row" }, [element("label", { for: id }, [label]), control]);
  }

  // The ring's controls in `fieldset`; `edit(flag, text)` is called on every change, with text
  // null when the flag is to be left out.
  function buildRing(fieldset, parameters, edit) {
    const show = {}; // by flag: (text) => void, to display a value that the page did not set
    parameters.forEach((p, i) => {
      const flag = kParameterFlags[i + 1];
      const label = kLabels[flag] || p.name;
      if (p.kind === 6) {
        const x = element("input", { id: "center-x", type: "number", step: "0.1", "data-flag": flag });
        const y = element("input", { id: "center-y", type: "number", step: "0.1", "data-flag": flag });
        const changed = () => edit(flag, `${x.value},${y.value}`);
        x.addEventListener("input", changed);
        y.addEventListener("input", changed);
        fieldset.append(row(label, "center-x", element("span", { class: "pair" }, [x, " , ", y])));
        show[flag] = (text) => {
          [x.value, y.value] = text.split(",");
        };
      } else if (p.kind === 2) {
        const step = String(10 ** -p.precision);
        const slider = element("input", {
          id: `${flag}-slider`, type: "range", min: p.slider[0], max: p.slider[1], step, "data-flag": flag,
        });
        const field = element("input", {
          id: flag, type: "number", min: p.allowed[0], max: p.allowed[1], step, "data-flag": flag,
        });
        slider.addEventListener("input", () => {
          field.value = slider.value;
          edit(flag, slider.value);
        });
        field.addEventListener("input", () => {
          slider.value = field.value;
          edit(flag, field.value);
        });
        fieldset.append(row(label, flag, element("span", { class: "slider" }, [slider, field])));
        show[flag] = (text) => {
          field.value = text;
          slider.value = text;
        };
      } else if (p.kind === 5) {
        const picker = element("input", { id: flag, type: "color", "data-flag": flag });
        picker.addEventListener("input", () => edit(flag, picker.value));
        fieldset.append(row(label, flag, picker));
        show[flag] = (text) => {
          if (/^#[0-9a-fA-F]{6}$/.test(text)) picker.value = text.toLowerCase();
        };
      } else if (p.kind === 4) {
        const box = element("input", { id: flag, type: "checkbox", "data-flag": flag });
        box.addEventListener("change", () => edit(flag, box.checked ? "" : null));
        fieldset.append(row(p.label, flag, box));
        show[flag] = (on) => {
          box.checked = on;
        };
      }
    });
    return show;
  }

  // The controls of the frame and of the advanced fold, already in the page.
  function bindFrame(edit) {
    const width = document.getElementById("size-width");
    const height = document.getElementById("size-height");
    const size = () => edit("size", `${width.value}x${height.value}`);
    width.addEventListener("input", size);
    height.addEventListener("input", size);
    for (const flag of ["quality", "scale-x", "scale-y", "aspect", "extent"]) {
      const control = document.getElementById(flag);
      control.addEventListener(control.tagName === "SELECT" ? "change" : "input", () =>
        edit(flag, control.value.trim() === "" ? null : control.value.trim()));
    }
    return {
      size: (text) => {
        [width.value, height.value] = text.split("x");
      },
      quality: (text) => {
        document.getElementById("quality").value = text;
      },
      "scale-x": (text) => {
        document.getElementById("scale-x").value = text;
      },
      "scale-y": (text) => {
        document.getElementById("scale-y").value = text;
      },
      aspect: (text) => {
        document.getElementById("aspect").value = text;
      },
      extent: (text) => {
        document.getElementById("extent").value = text;
      },
    };
  }

  // Marks the controls of the flags that the refusals name ("vorlane-render: --width: ..."), and
  // only those.
  function markRefused(messages) {
    for (const e of document.querySelectorAll(".refused[data-flag]")) e.classList.remove("refused");
    for (const message of messages) {
      const named = /--([a-z-]+)/.exec(message);
      if (!named) continue;
      for (const e of document.querySelectorAll(`[data-flag="${named[1]}"]`)) e.classList.add("refused");
    }
  }

  return { buildRing, bindFrame, markRefused };
})();
