// The reader subsystem's front door: what other subsystems may use from it.
export { FormulaText } from './FormulaText';
