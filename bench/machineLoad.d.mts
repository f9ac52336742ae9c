// Types of machineLoad.mjs for the benches written in TypeScript.
export function machineLoad(): string;
export function printMachineLoad(): void;
export function referenceWorkMs(): number;
export function printReferenceWork(): void;
export function ratioToReference(figureMs: number, referenceMs: number): string;
