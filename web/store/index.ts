export * from './valueKinds';
export * from './schemas';
export * from './learningSchemas';
export * from './bookMapSchemas';
export * from './studySchemas';
export * from './hashes';
export * from './identifiers';
