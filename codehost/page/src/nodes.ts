// The JSX factory of compiled animations and the page's editing actions.
import React from "react";
import {send} from "./bridge";
import type {t} from "./syntax";

export const jsxFactory = {
  h: React.createElement as (type: unknown, props: Record<string, unknown> | null, ...children: unknown[]) => unknown,
  Fragment: React.Fragment as unknown,
  mark(source: string, _file: t.File): string {
    return source;
  },
  compiled(_source: string) {},
  documentChanged() {},
  act(_action: unknown, _request: unknown) {
    send("error", {message: "This page does not edit animations"});
  },
};
